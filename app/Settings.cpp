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
    TStringList keys;
    ini.ReadSection(section, keys);
    lines.Clear();
    for (int i = 0; i < keys.Count(); ++i)
        lines.Add(ini.ReadString(section, keys[i], ""));
}

} // namespace tcr
