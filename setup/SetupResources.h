// The installer's resources: the wizard's dialog template, its picture and
// icon, and the raw data that the build makes (the settings text and the
// shipped files, numbered from 99 without gaps).
#pragma once

#include "setup/DialogManager.h"

#include <cstddef>
#include <cstdint>

namespace tcr::setup {

enum : std::uint16_t {
    IDD_SETUP = 1000,   // the wizard
    IDB_PICTURE = 1,    // the wizard's picture, 98 by 90 pixels
    IDI_SETUP = 2,      // the window icon
    RC_SETUPINI = 99,   // the text of "setup.ini"
    RC_FIRSTFILE = 100, // the file named by filename0; 101 by filename1, ...
};

// The wizard's controls.
enum : int {
    IDC_NEXT = 1001,
    IDC_BACK = 1002,
    IDC_CANCEL = 1003,
    IDC_PICTURE = 1004,
    IDC_NOTE = 1005,   // one line, on the welcome page only
    IDC_TEXT = 1100,   // the page's text
    IDC_FOLDER = 1200, // the install folder
    IDC_BROWSE = 1201,
    IDC_GROUP = 1300,  // the menu group
    IDC_SHORTCUT = 1301,
};

// The raw data, written by the build.
extern const RawResource kSetupRawData[];
extern const std::size_t kSetupRawDataCount;

// The installer's own module.
HINSTANCE SetupModule();

} // namespace tcr::setup
