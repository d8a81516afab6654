/*
 * Passes a message box to the installed handler, or without one prints it and answers as the
 * default button would. The handler is shared by the whole process: it is swapped and copied under
 * a mutex but called outside it, so a handler may itself show a box or install another.
 * ShowException goes through the same call, with the application title as caption.
 */
#include "platform/core/MessageBox.h"

#include "platform/core/Exceptions.h"

#include <cstdio>
#include <mutex>

namespace tcr {

namespace {
std::mutex g_mutex;
MessageBoxHandler g_handler;
std::string g_title = "Tunecrate95";

int DefaultAnswer(unsigned flags)
{
    static const int first[] = {IDOK, IDOK, IDABORT, IDYES, IDYES, IDRETRY};
    static const int second[] = {IDOK, IDCANCEL, IDRETRY, IDNO, IDNO, IDCANCEL};
    static const int third[] = {IDOK, IDCANCEL, IDIGNORE, IDCANCEL, IDNO, IDCANCEL};
    // The low nibble picks the column: MB_YESNO | MB_DEFBUTTON2 is 0x104, so buttons is 4 and
    // second[4] gives IDNO. Sets with fewer buttons than the flag asks for repeat an answer they
    // have.
    unsigned buttons = flags & 0xF;
    if (buttons > 5)
        buttons = 0;
    switch (flags & 0xF00) {
    case MB_DEFBUTTON2:
        return second[buttons];
    case MB_DEFBUTTON3:
        return third[buttons];
    default:
        return first[buttons];
    }
}
} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard lock(g_mutex);
    std::swap(g_handler, handler);
    return handler;
}

int MessageBox(void* owner, const std::string& text, const std::string& caption, unsigned flags)
{
    MessageBoxHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    if (handler)
        return handler(MessageBoxCall{owner, text, caption, flags});
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return DefaultAnswer(flags);
}

void SetApplicationTitle(const std::string& title)
{
    std::lock_guard lock(g_mutex);
    g_title = title;
}

const std::string& ApplicationTitle()
{
    return g_title;
}

void ShowException(const std::exception& e, void* owner)
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    std::string text = e.what();
    if (!text.empty() && text.back() != '.')
        text += '.';
    MessageBox(owner, text, ApplicationTitle(), MB_OK | MB_ICONSTOP);
}

} // namespace tcr
