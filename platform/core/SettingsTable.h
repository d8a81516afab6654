// Settings declared once. Each key of a settings file is declared in one
// line with its section, its default, its range and the field it sets; the
// same declaration serves the read and the write, so the two cannot drift
// apart. A table is walked in declaration order: Write writes every key in
// that order; Read reads the keys of one reading step (a window that reads
// its settings in two steps, at creation and at showing, numbers them 1
// and 2; 0 is never read). Keys with logic of their own (histories, window
// place, ports) and another window's own settings come in as Hand entries,
// a read and a write function in their place in the order.
//
// A window that keeps settings declares its keys in one function and has
// Load and Save side by side:
//     void Load(const TIniFile& ini) { TSettingsTable t; Declare(t); t.Read(ini, 1); }
//     void Save(TIniFile& ini)       { TSettingsTable t; Declare(t); t.Write(ini); }
// and the main window's table calls them through a Hand entry, without
// knowing their keys.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tcr {

class TIniFile;
class TStringList;

// The integer under the key, or def when it is missing, not a number or
// outside lo..hi.
std::int32_t ReadRanged(const TIniFile& ini, std::string_view section, std::string_view key, std::int32_t def,
                        std::int32_t lo, std::int32_t hi);

// Appends the values of the keys "0", "1", "2", ... of the section to
// Lines, up to the first key that is missing (an empty value is an empty
// line and does not stop the reading). Lines is not cleared first.
void ReadSectionLines(const TIniFile& ini, std::string_view section, TStringList& lines);

class TSettingsTable {
public:
    using Reader = std::function<void(const TIniFile& ini)>;
    using Writer = std::function<void(TIniFile& ini)>;
    static constexpr int Never = 0;
    static constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
    static constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();

    // An integer: a value that is missing, not a number or outside lo..hi
    // reads as def.
    TSettingsTable& Int(int step, std::string section, std::string key, int& field, int def, int lo = Min,
                        int hi = Max);
    TSettingsTable& Int(int step, std::string section, std::string key, std::function<int()> get,
                        std::function<void(int)> set, int def, int lo = Min, int hi = Max);
    // A Boolean: written as 1 or 0; any integer other than 0 reads as true.
    TSettingsTable& Bool(int step, std::string section, std::string key, bool& field, bool def);
    TSettingsTable& Bool(int step, std::string section, std::string key, std::function<bool()> get,
                         std::function<void(bool)> set, bool def);
    // A text, as it stands.
    TSettingsTable& Text(int step, std::string section, std::string key, std::string& field, std::string def);
    // Keys with logic of their own: read at the step, written here in the
    // order (either function may be empty).
    TSettingsTable& Hand(int step, Reader read, Writer write);
    // The key declared last is read but never written.
    TSettingsTable& ReadOnly();

    // Reads the keys of the step, in declaration order.
    void Read(const TIniFile& ini, int step) const;
    // Writes every key that is written, in declaration order.
    void Write(TIniFile& ini) const;

private:
    struct Entry {
        int step;
        Reader read;
        Writer write;
    };
    std::vector<Entry> entries_;
};

} // namespace tcr
