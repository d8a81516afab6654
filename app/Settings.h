// The settings file "tcr95.ini": its place. The keys are declared in the
// settings tables of the windows that keep them (platform/core/SettingsTable.h).
#pragma once

#include "platform/core/SettingsTable.h"

#include <string>

namespace tcr {

// "$XDG_CONFIG_HOME/tcr95.ini" (default "~/.config/tcr95.ini").
std::string SettingsFileName();
// The karaoke window's own settings beside it: "karaoke.ini".
std::string KaraokeFileName();

} // namespace tcr
