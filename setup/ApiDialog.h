// A modal dialog box of the installer's dialog manager as an object: one
// shared dialog procedure finds the object of each window in a small table
// (the dialog map) and hands the messages to the object's four virtual
// operations.
#pragma once

#include "setup/DialogManager.h"

#include <cstdint>

namespace tcr::setup {

class ApiDialog {
public:
    ApiDialog(HINSTANCE hInstance, std::uint16_t templateId, HWND parent);
    // Closes the dialog first when it is still open.
    virtual ~ApiDialog();
    ApiDialog(const ApiDialog&) = delete;
    ApiDialog& operator=(const ApiDialog&) = delete;

    // The message handlers; their results are not used.
    virtual LRESULT InitDialog(WPARAM wParam, LPARAM lParam);
    virtual LRESULT Command(unsigned code, unsigned id, LPARAM control);
    virtual LRESULT DrawItem(WPARAM id, LPARAM item);
    // The close box; by default closes the dialog.
    virtual LRESULT Close();

    // Hands WM_INITDIALOG, WM_COMMAND, WM_DRAWITEM and WM_CLOSE to the
    // handlers above; every other message gives 0.
    LRESULT Dispatch(HWND window, unsigned message, WPARAM wParam, LPARAM lParam);

    // Runs the dialog box of the template; returns its result.
    LRESULT DoModal();
    // Unbinds the window and ends the box with the result 0 (CloseOk: 1);
    // nothing when the dialog is not open.
    void CloseDialog();
    void CloseOk();
    LRESULT SendItemMessage(int id, unsigned message, WPARAM wParam, LPARAM lParam);

    HWND hwnd = nullptr; // the dialog's window while it is open
    HWND parent;
    std::uint16_t templateId;
    HINSTANCE hInstance;

private:
    void End(LRESULT result);
};

// The dialog map: up to kDialogMapSize windows with their objects, in order
// of binding.
constexpr int kDialogMapSize = 255;

void ResetDialogMap();
// The object of the window. A window not yet in the map is bound to the
// dialog being opened; with the map full it gets none.
ApiDialog* LookupDialog(HWND window);
// Removes the window from the map, keeping the others in their order.
void UnbindDialog(HWND window);
// The dialog procedure of every ApiDialog: always returns 0, so the dialog
// manager's own handling applies as well.
LRESULT ApiDialogProc(HWND window, unsigned message, WPARAM wParam, LPARAM lParam);

} // namespace tcr::setup
