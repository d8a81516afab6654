/*
 * Builds a list of entries, each holding a reading step, a read function and a write function, and
 * walks that list against an ini file. Int, Bool and Text capture section, key and default by
 * value but a bound field by reference, so the field must outlive the last Read or Write.
 * Declarations append an entry and return the table for chaining, which is why ReadOnly must
 * directly follow the key it concerns.
 */
#include "platform/core/SettingsTable.h"

#include "platform/core/IniFile.h"
#include "platform/core/StringList.h"

namespace tcr {

std::int32_t ReadRanged(const TIniFile& ini, std::string_view section, std::string_view key, std::int32_t def,
                        std::int32_t lo, std::int32_t hi)
{
    // A number outside the range is replaced by def, not clamped: with def 5 and range 1..10 a
    // stored 12 gives 5. The default itself is not checked against the range.
    const std::int32_t v = ini.ReadInteger(section, key, def);
    return v < lo || v > hi ? def : v;
}

void ReadSectionLines(const TIniFile& ini, std::string_view section, TStringList& lines)
{
    // The default that marks a missing key (a stored "*&*&" stops the reading too).
    static constexpr std::string_view Missing = "*&*&";
    // The keys must run without a gap: with "0", "1" and "3" stored, only two lines are added.
    for (int i = 0;; ++i) {
        std::string v = ini.ReadString(section, std::to_string(i), Missing);
        if (v == Missing)
            break;
        lines.Add(std::move(v));
    }
}

TSettingsTable& TSettingsTable::Int(int step, std::string section, std::string key, int& field, int def, int lo,
                                    int hi)
{
    return Int(
        step, std::move(section), std::move(key), [&field] { return field; }, [&field](int v) { field = v; }, def,
        lo, hi);
}

TSettingsTable& TSettingsTable::Int(int step, std::string section, std::string key, std::function<int()> get,
                                    std::function<void(int)> set, int def, int lo, int hi)
{
    entries_.push_back({step,
                        [=](const TIniFile& ini) { set(ReadRanged(ini, section, key, def, lo, hi)); },
                        [=](TIniFile& ini) { ini.WriteInteger(section, key, get()); }});
    return *this;
}

TSettingsTable& TSettingsTable::Bool(int step, std::string section, std::string key, bool& field, bool def)
{
    return Bool(
        step, std::move(section), std::move(key), [&field] { return field; }, [&field](bool v) { field = v; }, def);
}

TSettingsTable& TSettingsTable::Bool(int step, std::string section, std::string key, std::function<bool()> get,
                                     std::function<void(bool)> set, bool def)
{
    entries_.push_back({step,
                        [=](const TIniFile& ini) { set(ini.ReadBool(section, key, def)); },
                        [=](TIniFile& ini) { ini.WriteBool(section, key, get()); }});
    return *this;
}

TSettingsTable& TSettingsTable::Text(int step, std::string section, std::string key, std::string& field,
                                     std::string def)
{
    entries_.push_back({step,
                        [=, &field](const TIniFile& ini) { field = ini.ReadString(section, key, def); },
                        [=, &field](TIniFile& ini) { ini.WriteString(section, key, field); }});
    return *this;
}

TSettingsTable& TSettingsTable::Hand(int step, Reader read, Writer write)
{
    entries_.push_back({step, std::move(read), std::move(write)});
    return *this;
}

TSettingsTable& TSettingsTable::ReadOnly()
{
    // An empty writer is what makes Write pass an entry over. On an empty table the call does
    // nothing.
    if (!entries_.empty())
        entries_.back().write = nullptr;
    return *this;
}

void TSettingsTable::Read(const TIniFile& ini, int step) const
{
    // Entries may be declared with step 0, and without this test Read(ini, 0) would match and read
    // them.
    if (step == Never)
        return;
    for (const Entry& e : entries_)
        if (e.step == step && e.read)
            e.read(ini);
}

void TSettingsTable::Write(TIniFile& ini) const
{
    // The step plays no part here: an entry declared with Never is still written if it has a
    // writer.
    for (const Entry& e : entries_)
        if (e.write)
            e.write(ini);
}

} // namespace tcr
