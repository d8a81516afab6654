// The installer's dialog manager, on Qt Widgets: a program module that holds
// the resources (dialog templates, raw data, pictures, icons), modal dialog
// boxes built from a template laid out in dialog units, controls that report
// to the dialog's one procedure through numbered messages, and the messages
// the installer sends to its controls. Texts are UTF-8, the file names'
// encoding on this platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class QImage;
class QPainter;
class QWidget;

namespace tcr::setup {

// A window: the dialog or one of its controls.
using HWND = QWidget*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using DLGPROC = LRESULT (*)(HWND window, unsigned message, WPARAM wParam, LPARAM lParam);

// Messages a dialog procedure receives, with the numbers the dialog code
// was written for.
enum : unsigned {
    WM_CLOSE = 16,
    WM_DRAWITEM = 43,
    WM_SETFONT = 48,
    WM_INITDIALOG = 272,
    WM_COMMAND = 273,
};

// Messages the dialog code sends to its controls.
enum : unsigned {
    BM_GETCHECK = 0xF0,
    BM_SETCHECK = 0xF1,   // wParam: BST_CHECKED or BST_UNCHECKED
    CB_ADDSTRING = 0x143, // lParam: const char*; returns the index in the sorted list
    CB_SETCURSEL = 0x14E, // wParam: index, or -1 for none
    CB_FINDSTRINGEXACT = 0x158, // wParam: index to search behind (-1: from the top), lParam: const char*
};

enum : int {
    IDCANCEL = 2, // what the Escape key sends
    BN_CLICKED = 0,
    BST_UNCHECKED = 0,
    BST_CHECKED = 1,
    CB_ERR = -1,
};

constexpr WPARAM MakeWParam(unsigned low, unsigned high)
{
    return WPARAM((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
constexpr unsigned LoWord(WPARAM w)
{
    return unsigned(w & 0xFFFF);
}
constexpr unsigned HiWord(WPARAM w)
{
    return unsigned((w >> 16) & 0xFFFF);
}

// What WM_DRAWITEM's lParam points to: the painter is set up on the item's
// area, whose top-left corner is (0, 0).
enum : unsigned { ODT_BUTTON = 4, ODA_DRAWENTIRE = 1 };
struct DrawItemStruct {
    unsigned CtlType;
    unsigned CtlID;
    unsigned itemAction;
    unsigned itemState;
    HWND hwndItem;
    QPainter* hDC;
    int left, top, right, bottom;
};

// A dialog template, as a resource script writes one.
enum class ControlKind {
    OwnerDrawButton, // draws itself through WM_DRAWITEM
    GroupBox,
    Static,
    PushButton,
    DefPushButton,
    AutoCheckBox,
    DropDownCombo, // an editable combo box with a drop-down list
    EtchedLine,
};

enum : unsigned {
    CS_HIDDEN = 0x1,
    CS_DISABLED = 0x2,
    CS_SUNKEN = 0x4,   // a sunken edge around the control
    CS_CENTRE = 0x8,   // static text: centred
    CS_RIGHT = 0x10,   // static text: right-aligned
    CS_SORTED = 0x20,  // combo box: the list is kept sorted
    CS_VSCROLL = 0x40, // combo box: the list scrolls
};

struct ControlTemplate {
    int id;           // 0: a control the code never addresses
    ControlKind kind;
    const char* text;
    short x, y, cx, cy; // dialog units
    unsigned style;
    const char* role; // the widget's object name
};

enum : unsigned {
    DS_CENTER = 0x1,
    DS_MODALFRAME = 0x2,
    DS_SYSMENU = 0x4,
    DS_CONTEXTHELP = 0x8,
    DS_TOPMOST = 0x10,
};

struct DialogTemplate {
    std::uint16_t id;
    short cx, cy; // dialog units
    unsigned style;
    const char* fontName;
    int pointSize;
    std::span<const ControlTemplate> controls;
};

// A resource of raw bytes; data is null for a resource that holds no data.
struct RawResource {
    std::uint16_t id;
    const unsigned char* data;
    std::size_t size;
};

// A picture or icon, kept as a Qt resource of that path.
struct ImageResource {
    std::uint16_t id;
    const char* path;
};

// A program module and its resources.
struct Module {
    std::span<const DialogTemplate> dialogs;
    std::span<const RawResource> rcdata;
    std::span<const ImageResource> bitmaps;
    std::span<const ImageResource> icons;
};
using HINSTANCE = const Module*;

// The raw-data resource id of the module, or null when it has none.
const RawResource* FindRawResource(HINSTANCE module, std::uint16_t id);
// Bitmap id of the module; a null image when it has none.
QImage LoadBitmapResource(HINSTANCE module, std::uint16_t id);

// Runs the modal dialog box of template templateId, owned by owner, with
// proc as its dialog procedure: the new dialog sends WM_SETFONT first, then
// WM_INITDIALOG with initParam, and the box runs until EndDialog. Returns
// the result given to EndDialog, or -1 when the template does not exist.
LRESULT DialogBoxParam(HINSTANCE module, std::uint16_t templateId, HWND owner, DLGPROC proc, LPARAM initParam);
// Ends the dialog box with that result (once the current message is done).
bool EndDialog(HWND dialog, LRESULT result);

// The control id of the dialog, or null.
HWND GetDlgItem(HWND dialog, int id);
// The control's id, or 0.
int GetDlgCtrlID(HWND control);
// Sends one of the control messages above to the control id of the dialog;
// unknown messages and missing controls answer 0.
LRESULT SendDlgItemMessage(HWND dialog, int id, unsigned message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND control, unsigned message, WPARAM wParam, LPARAM lParam);

void SetWindowText(HWND window, const std::string& text);
std::string GetWindowText(HWND window);
void ShowWindow(HWND window, bool show);
void EnableWindow(HWND window, bool enable);
// Sets icon id of the module as the window's icon.
void SetWindowIcon(HWND window, HINSTANCE module, std::uint16_t id);

} // namespace tcr::setup
