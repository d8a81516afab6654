/*
 * Offers message boxes and a folder browser through Win32-style calls, drawn with Qt. MessageBox
 * and BrowseForFolder first look for an installed handler, which then answers in place of any
 * window; the handlers are shared by the whole program. While the browser is open it reports to
 * the caller's callback, passing itself as the window, and the callback can answer through
 * BrowserSetStatusText and BrowserSetSelection.
 */
#include "setup/Shell.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace tcr::setup {

namespace {

// Held inside a function so that it is constructed on first use, whichever file asks first. An
// empty handler means the Qt box is shown.
MessageBoxHandler& CurrentMessageBoxHandler()
{
    static MessageBoxHandler handler;
    return handler;
}

BrowseHandler& CurrentBrowseHandler()
{
    static BrowseHandler handler;
    return handler;
}

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

int ShowQtMessageBox(const MessageBoxCall& call)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // These four bits select the icon; a value not listed leaves the box without one.
    switch (call.flags & 0xF0) {
    case MB_ICONSTOP:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONEXCLAMATION:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    }
    // The lowest four bits select the buttons; anything but MB_YESNO gets a single OK.
    const bool yesNo = (call.flags & 0xF) == MB_YESNO;
    QMessageBox box(icon, FromUtf8(call.caption), FromUtf8(call.text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, call.owner);
    // Otherwise Qt could take text containing "<" for markup and not show it as written.
    box.setTextFormat(Qt::PlainText);
    // Without the same flag the box could open behind an owner that stays on top, while blocking
    // it.
    if (call.owner && (call.owner->windowFlags() & Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (yesNo) {
        box.setDefaultButton(QMessageBox::Yes);
        // Escape and the close box then count as No, so dismissing a question never agrees to it.
        box.setEscapeButton(QMessageBox::No);
    }
    const int answer = box.exec();
    if (yesNo)
        return answer == QMessageBox::Yes ? IDYES : IDNO;
    return IDOK;
}

// The browser's window: the title, the folders (Qt's own file dialog, kept
// inside so its highlight can be followed) and a status line.
class FolderBrowser : public QDialog {
public:
    FolderBrowser(const BrowseInfo& info) : QDialog(info.owner), info_(info)
    {
        auto* layout = new QVBoxLayout(this);
        auto* title = new QLabel(FromUtf8(info.title), this);
        title->setWordWrap(true);
        layout->addWidget(title);
        files_ = new QFileDialog(this, QString(), QDir::homePath());
        // A file dialog is normally a window of its own; plain widget flags let it sit in this
        // layout.
        files_->setWindowFlags(Qt::Widget);
        // A native dialog could be neither embedded nor followed through its signals.
        files_->setOption(QFileDialog::DontUseNativeDialog);
        files_->setOption(QFileDialog::ShowDirsOnly);
        files_->setFileMode(QFileDialog::Directory);
        files_->setSidebarUrls({QUrl::fromLocalFile(QDir::homePath()), QUrl::fromLocalFile(QDir::rootPath())});
        layout->addWidget(files_);
        status_ = new QLabel(this);
        status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        layout->addWidget(status_);
        if (info.owner && (info.owner->windowFlags() & Qt::WindowStaysOnTopHint))
            setWindowFlag(Qt::WindowStaysOnTopHint);
        // The inner dialog's own buttons end this one with the same result code, which Run then
        // reads.
        connect(files_, &QFileDialog::finished, this, &QDialog::done);
        // Highlighting a folder and entering one are separate signals, and both must reach the
        // callback.
        connect(files_, &QFileDialog::currentChanged, this, &FolderBrowser::Highlighted);
        connect(files_, &QFileDialog::directoryEntered, this, &FolderBrowser::Highlighted);
    }

    std::optional<std::string> Run()
    {
        // Sent before the window is shown, so the callback can already set the starting folder and
        // status text.
        Notify(BFFM_INITIALIZED, 0);
        if (exec() != QDialog::Accepted || files_->selectedFiles().isEmpty())
            return std::nullopt;
        const QString chosen = files_->selectedFiles().constFirst();
        // An accepted path that is not an existing folder is treated like a cancelled browser.
        if (!QFileInfo(chosen).isDir())
            return std::nullopt;
        return QDir::cleanPath(chosen).toStdString();
    }

    void SetStatus(const QString& text) { status_->setText(text); }
    // Opens the folder's parent with the folder highlighted.
    void Select(const QString& path)
    {
        const QFileInfo folder(QDir::cleanPath(path));
        // For "/home/u/music" this opens "/home/u", and the next call highlights "music" in it.
        files_->setDirectory(folder.absoluteDir());
        files_->selectFile(folder.absoluteFilePath());
    }

private:
    void Notify(unsigned message, LPARAM value)
    {
        // The callback is optional; its return value is ignored.
        if (info_.callback)
            info_.callback(this, message, value, info_.data);
    }
    void Highlighted(const QString& path)
    {
        if (!QFileInfo(path).isDir())
            return;
        // The callback receives a pointer into this local string, so it must copy the text if it
        // needs it after returning.
        const std::string p = QDir::cleanPath(path).toStdString();
        Notify(BFFM_SELCHANGED, LPARAM(p.c_str()));
    }

    BrowseInfo info_;
    QFileDialog* files_;
    QLabel* status_;
};

} // namespace

// Returns the handler that was in place, so a caller can put it back later; passing an empty one
// restores the Qt box.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = std::move(CurrentMessageBoxHandler());
    CurrentMessageBoxHandler() = std::move(handler);
    return previous;
}

int MessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags)
{
    const MessageBoxCall call{owner, text, caption, flags};
    if (const MessageBoxHandler& handler = CurrentMessageBoxHandler())
        return handler(call);
    return ShowQtMessageBox(call);
}

BrowseHandler SetBrowseHandler(BrowseHandler handler)
{
    BrowseHandler previous = std::move(CurrentBrowseHandler());
    CurrentBrowseHandler() = std::move(handler);
    return previous;
}

// Blocks until the user has finished. The browser lives only for this call, so a callback must not
// keep its window pointer.
std::optional<std::string> BrowseForFolder(const BrowseInfo& info)
{
    if (const BrowseHandler& handler = CurrentBrowseHandler())
        return handler(info);
    FolderBrowser browser(info);
    return browser.Run();
}

void BrowserSetStatusText(HWND browser, const std::string& text)
{
    // Any other window, or null, fails the cast and the call does nothing.
    if (auto* b = dynamic_cast<FolderBrowser*>(browser))
        b->SetStatus(FromUtf8(text));
}

void BrowserSetSelection(HWND browser, const std::string& path)
{
    // Selecting may itself raise a highlight signal, so a callback that calls this can be entered
    // again before it returns.
    if (auto* b = dynamic_cast<FolderBrowser*>(browser))
        b->Select(FromUtf8(path));
}

} // namespace tcr::setup
