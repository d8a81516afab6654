// The installer's message boxes and folder browser. Each is a service that
// tests answer: a handler installed in its place records the call and gives
// the answer the test chooses.
#pragma once

#include "setup/DialogManager.h"

#include <functional>
#include <optional>
#include <string>

namespace tcr::setup {

// Buttons and icons, and the answers, with the numbers of the dialog code.
enum : unsigned {
    MB_OK = 0x0,
    MB_YESNO = 0x4,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDYES = 6, IDNO = 7 };

struct MessageBoxCall {
    HWND owner;
    std::string text;
    std::string caption;
    unsigned flags;
};
using MessageBoxHandler = std::function<int(const MessageBoxCall&)>;

// Installs the handler and returns the previous one; an empty handler
// restores the real boxes.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
int MessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags);

// The folder browser. While it is open it calls the callback with
// BFFM_INITIALIZED once it has started, and with BFFM_SELCHANGED (value: the
// folder's path as const char*) whenever the highlighted folder changes; the
// callback may answer with the Browser... calls below.
enum : unsigned { BFFM_INITIALIZED = 1, BFFM_SELCHANGED = 2 };
using BFFCALLBACK = int (*)(HWND browser, unsigned message, LPARAM value, LPARAM data);

struct BrowseInfo {
    HWND owner = nullptr;
    std::string title; // the text above the folders
    BFFCALLBACK callback = nullptr;
    LPARAM data = 0;
};
using BrowseHandler = std::function<std::optional<std::string>(const BrowseInfo&)>;

BrowseHandler SetBrowseHandler(BrowseHandler handler);
// The chosen folder, or nothing when the user cancelled.
std::optional<std::string> BrowseForFolder(const BrowseInfo& info);
// Answers of the callback; a null browser (a test's) takes them silently.
void BrowserSetStatusText(HWND browser, const std::string& text);
void BrowserSetSelection(HWND browser, const std::string& path);

} // namespace tcr::setup
