// One message-box service for the whole program. The GUI installs a handler
// that shows a real box; tests install one that records the call and returns
// a chosen answer. Without a handler the call returns the default button's
// answer and prints the text to standard error.
#pragma once

#include <functional>
#include <string>

namespace tcr {

// Buttons (low nibble), icons and default button, as the Windows flags.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONSTOP = 0x10,
    MB_ICONERROR = MB_ICONSTOP,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONEXCLAMATION = MB_ICONWARNING,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
};

// Answers.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// The owner is the GUI's window (a QWidget* in the program) or null.
// Texts are Windows-1252 bytes, as the catalogue keeps them.
struct MessageBoxCall {
    void* owner;
    std::string text;
    std::string caption;
    unsigned flags;
};

using MessageBoxHandler = std::function<int(const MessageBoxCall&)>;

// Installs the handler and returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

int MessageBox(void* owner, const std::string& text, const std::string& caption, unsigned flags);

// The application title, the caption of the default exception report.
void SetApplicationTitle(const std::string& title);
const std::string& ApplicationTitle();

// The default exception report: the message and "." in a stop box captioned
// with the application title; EAbort shows nothing.
void ShowException(const std::exception& e, void* owner = nullptr);

} // namespace tcr
