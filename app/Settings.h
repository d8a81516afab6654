// Reading "tcr95.ini": the file's place, and reads that check a value
// before it is used as an index, channel, note or size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tcr {

class TIniFile;
class TStringList;

// "$XDG_CONFIG_HOME/tcr95.ini" (default "~/.config/tcr95.ini").
std::string SettingsFileName();

// The integer under the key, or def when it is missing, not a number or
// outside lo..hi.
std::int32_t ReadRanged(const TIniFile& ini, std::string_view section, std::string_view key, std::int32_t def,
                        std::int32_t lo, std::int32_t hi);

// Appends the values of the keys "0", "1", "2", ... of the section to
// Lines, up to the first key that is missing (an empty value is an empty
// line and does not stop the reading). Lines is not cleared first.
void ReadSectionLines(const TIniFile& ini, std::string_view section, TStringList& lines);

} // namespace tcr
