// The installer's resource script: the wizard's template in dialog units,
// its picture and icon (Qt resources), and the raw data from the build.
#include "setup/SetupResources.h"

namespace tcr::setup {

namespace {

// After id, kind and text come position and size, then style flags and a name. Controls with id 0
// are decoration that cannot be told apart by id. Some places are shared: at y 112 the browse
// button covers x 160 to 210 and the group list 136 to 236, so showing both at once would overlap
// them.
const ControlTemplate kWizardControls[] = {
    {IDC_PICTURE, ControlKind::OwnerDrawButton, "", 4, 4, 80, 130, CS_SUNKEN, "picture"},
    {0, ControlKind::GroupBox, "", 88, 0, 196, 134, 0, "pageFrame"},
    {IDC_TEXT, ControlKind::Static, "Text1", 91, 6, 185, 84, 0, "pageText"},
    {IDC_FOLDER, ControlKind::Static, "Text2", 92, 99, 188, 8, CS_CENTRE | CS_HIDDEN, "installFolder"},
    {IDC_BROWSE, ControlKind::PushButton, "B&rowse", 160, 112, 50, 14, CS_HIDDEN, "browse"},
    {IDC_SHORTCUT, ControlKind::AutoCheckBox, "Create shortcut", 136, 95, 120, 12, 0, "createShortcut"},
    {IDC_GROUP, ControlKind::DropDownCombo, "", 136, 112, 100, 100, CS_SORTED | CS_VSCROLL, "menuGroup"},
    {IDC_NOTE, ControlKind::Static, "MIDI catalogue, file manager and player", 92, 121, 188, 8, CS_RIGHT, "note"},
    {0, ControlKind::EtchedLine, "", 1, 138, 284, 1, 0, "separator"},
    {IDC_BACK, ControlKind::PushButton, "< &Back", 128, 142, 50, 14, CS_DISABLED, "back"},
    {IDC_NEXT, ControlKind::DefPushButton, "&Next >", 180, 142, 50, 14, 0, "next"},
    {IDC_CANCEL, ControlKind::PushButton, "Cancel", 232, 142, 50, 14, 0, "cancel"},
};

// Positions in the control table must fit this 287 by 161 area; Cancel, for instance, ends at 232
// + 50 = 282.
const DialogTemplate kDialogs[] = {
    {IDD_SETUP, 287, 161, DS_CENTER | DS_MODALFRAME | DS_SYSMENU | DS_CONTEXTHELP | DS_TOPMOST, "MS Sans Serif", 8,
     kWizardControls},
};

const ImageResource kBitmaps[] = {{IDB_PICTURE, ":/setup/picture.png"}};
const ImageResource kIcons[] = {{IDI_SETUP, ":/setup/icon.png"}};

} // namespace

// The module is built on the first call and lasts until the program ends, so each caller gets the
// same pointer and must not delete it.
HINSTANCE SetupModule()
{
    static const Module module{kDialogs, {kSetupRawData, kSetupRawDataCount}, kBitmaps, kIcons};
    return &module;
}

} // namespace tcr::setup
