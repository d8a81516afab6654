/*
 * Ties modal dialog boxes to objects. DoModal records its object as pending and opens the box; the
 * first message from the new window makes LookupDialog bind the two, and later messages find the
 * object by window and go through Dispatch to a virtual handler. Ending the dialog removes the
 * pair before the box closes. The map and the pending pointer are shared by the dialogs, so
 * ResetDialogMap belongs before the first DoModal.
 */
#include "setup/ApiDialog.h"

#include <array>

namespace tcr::setup {

namespace {

struct Binding {
    HWND window = nullptr;
    ApiDialog* dialog = nullptr;
};

// The bound pairs, ended by the first pair without a window; the extra slot
// always holds that end mark.
std::array<Binding, kDialogMapSize + 1> dialogMap;
// The object whose dialog box is being opened; the next unknown window that
// reaches the dialog procedure belongs to it.
ApiDialog* pendingDialog = nullptr;

int BoundCount()
{
    int n = 0;
    while (n < kDialogMapSize && dialogMap[std::size_t(n)].window)
        ++n;
    return n;
}

} // namespace

void ResetDialogMap()
{
    dialogMap.fill(Binding{});
    pendingDialog = nullptr;
}

ApiDialog* LookupDialog(HWND window)
{
    if (!window)
        return nullptr;
    const int n = BoundCount();
    for (int i = 0; i < n; ++i) {
        if (dialogMap[std::size_t(i)].window == window)
            return dialogMap[std::size_t(i)].dialog;
    }
    if (n == kDialogMapSize || !pendingDialog)
        return nullptr;
    dialogMap[std::size_t(n)] = {window, pendingDialog};
    // n is at most 254 here, so n + 1 stays within the 256 slots.
    dialogMap[std::size_t(n) + 1] = Binding{};
    return pendingDialog;
}

void UnbindDialog(HWND window)
{
    if (!window)
        return;
    const int n = BoundCount();
    for (int i = 0; i < n; ++i) {
        if (dialogMap[std::size_t(i)].window != window)
            continue;
        // The last round copies the end mark down too: with A, B, C bound and B removed, slot 1
        // takes C and slot 2 the empty pair.
        for (int k = i; k < n; ++k)
            dialogMap[std::size_t(k)] = dialogMap[std::size_t(k) + 1];
        return;
    }
}

LRESULT ApiDialogProc(HWND window, unsigned message, WPARAM wParam, LPARAM lParam)
{
    ApiDialog* dialog = LookupDialog(window);
    if (!dialog)
        return 0;
    // Set before the dispatch, so InitDialog can already reach its controls and an End within a
    // handler leaves it null afterwards.
    dialog->hwnd = window;
    dialog->Dispatch(window, message, wParam, lParam);
    return 0;
}

ApiDialog::ApiDialog(HINSTANCE hInstance, std::uint16_t templateId, HWND parent)
    : parent(parent), templateId(templateId), hInstance(hInstance)
{
}

ApiDialog::~ApiDialog()
{
    CloseDialog();
    if (pendingDialog == this)
        pendingDialog = nullptr;
}

LRESULT ApiDialog::InitDialog(WPARAM, LPARAM)
{
    return 0;
}

LRESULT ApiDialog::Command(unsigned, unsigned, LPARAM)
{
    return 0;
}

LRESULT ApiDialog::DrawItem(WPARAM, LPARAM)
{
    return 0;
}

LRESULT ApiDialog::Close()
{
    CloseDialog();
    return 0;
}

LRESULT ApiDialog::Dispatch(HWND, unsigned message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return InitDialog(wParam, lParam);
    case WM_COMMAND:
        return Command(HiWord(wParam), LoWord(wParam), lParam);
    case WM_DRAWITEM:
        return DrawItem(wParam, lParam);
    case WM_CLOSE:
        return Close();
    default:
        return 0;
    }
}

LRESULT ApiDialog::DoModal()
{
    pendingDialog = this;
    const LRESULT result = DialogBoxParam(hInstance, templateId, parent, ApiDialogProc, 0);
    // A box that could not be opened, or has ended, must not claim the next unknown window.
    if (pendingDialog == this)
        pendingDialog = nullptr;
    return result;
}

void ApiDialog::End(LRESULT result)
{
    if (!hwnd)
        return;
    // Both calls need hwnd, so it is cleared last; once null, a second end, such as the
    // destructor's after CloseOk, does nothing and the first result stands.
    UnbindDialog(hwnd);
    EndDialog(hwnd, result);
    hwnd = nullptr;
}

void ApiDialog::CloseDialog()
{
    End(0);
}

void ApiDialog::CloseOk()
{
    End(1);
}

LRESULT ApiDialog::SendItemMessage(int id, unsigned message, WPARAM wParam, LPARAM lParam)
{
    return SendDlgItemMessage(hwnd, id, message, wParam, lParam);
}

} // namespace tcr::setup
