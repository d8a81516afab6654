// The settings file "tcr95.ini": its place, and the choice of the catalogue
// to open at start. The keys are declared in the settings tables of the
// windows that keep them (platform/core/SettingsTable.h).
#pragma once

#include "platform/core/SettingsTable.h"

#include <string>
#include <vector>

namespace tcr {

// "$XDG_CONFIG_HOME/tcr95.ini" (default "~/.config/tcr95.ini").
std::string SettingsFileName();
// The karaoke window's own settings beside it: "karaoke.ini".
std::string KaraokeFileName();

// The catalogue a start opens, and what to tell the user about the
// command line (empty: nothing).
struct TDatabaseChoice {
    std::string name;
    std::string refusal;
};

// The first argument when it names an existing regular file whose
// extension is ".dat" in any case (made absolute against currentDir, its
// case kept); a first argument that does not, or whose name holds a line
// break (which the settings file cannot keep), is refused with a reason
// and the last database is opened. The last database (General/
// LastDatabase) counts only when it is an absolute name that is either not
// there yet or a regular file; an empty, relative name, a folder or
// anything else gives the default.
TDatabaseChoice ChooseDatabase(const std::string& lastDatabase, const std::string& defaultName,
                               const std::vector<std::string>& args, const std::string& currentDir);

// A name that the settings file keeps as it is: no line break in it.
bool StorableName(const std::string& name);

} // namespace tcr
