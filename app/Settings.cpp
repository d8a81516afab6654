#include "app/Settings.h"

#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/StringList.h"

namespace tcr {

std::string SettingsFileName()
{
    return ConfigFolder() + "tcr95.ini";
}

std::int32_t ReadRanged(const TIniFile& ini, std::string_view section, std::string_view key, std::int32_t def,
                        std::int32_t lo, std::int32_t hi)
{
    const std::int32_t v = ini.ReadInteger(section, key, def);
    return v < lo || v > hi ? def : v;
}

void ReadSectionLines(const TIniFile& ini, std::string_view section, TStringList& lines)
{
    // The default that marks a missing key (a stored "*&*&" stops the reading too).
    static constexpr std::string_view Missing = "*&*&";
    for (int i = 0;; ++i) {
        std::string v = ini.ReadString(section, std::to_string(i), Missing);
        if (v == Missing)
            break;
        lines.Add(std::move(v));
    }
}

} // namespace tcr
