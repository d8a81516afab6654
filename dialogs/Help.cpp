// The help service, the help window and the F1 key.
#include "dialogs/Help.h"

#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace tcr {

namespace {

// One row per context with a topic; HelpContexts and HelpAnchor both read the table. Two contexts
// may share an anchor, as the karaoke ones do. hcContents has no row, so its anchor is empty.
struct TTopic {
    int context;
    const char* anchor;
};

// The manual's anchors, by context.
constexpr TTopic Topics[] = {
    {hcFAQ, "faq"},
    {hcSelector, "selector"},
    {hcFileList, "filelist"},
    {hcMediaPanel, "mediapanel"},
    {hcInfoBar, "infobar"},
    {hcStatusBar, "statusbar"},
    {hcDatabaseMenu, "menu-database"},
    {hcEditMenu, "menu-edit"},
    {hcOptionsMenu, "menu-options"},
    {hcMidiMenu, "menu-midi"},
    {hcHelpMenu, "menu-help"},
    {hcFileMenu, "filelist-menu"},
    {hcMixer, "mixer"},
    {hcMidiOptions, "midi-options"},
    {hcKaraokeExit, "karaoke"},
    {hcCrossMatch, "cross-match"},
    {hcExportOptions, "export-options"},
    {hcFind, "find"},
    {hcProperties, "properties"},
    {hcChooseFolder, "choose-folder"},
    {hcScan, "scan"},
    {hcGeneralOptions, "general-options"},
    {hcDuplicates, "duplicates"},
    {hcKaraoke, "karaoke"},
};

const char* const ContextProperty = "tcrHelpContext";

// Made at first use; an empty handler means that ShowHelp opens the window.
THelpHandler& Handler()
{
    static THelpHandler handler;
    return handler;
}

// The window deletes itself when closed, and the QPointer then turns null, so the next request
// makes a new one.
QPointer<QTextBrowser>& Window()
{
    static QPointer<QTextBrowser> window;
    return window;
}

void ShowHelpWindow(int context)
{
    const QString file = HelpFileName();
    if (!QFileInfo(file).isFile()) {
        MessageBox(nullptr, "The help file " + QFile::encodeName(file).toStdString() + " could not be found.", "Help Error...",
                   MB_OK | MB_ICONSTOP);
        return;
    }
    QPointer<QTextBrowser>& w = Window();
    if (!w) {
        w = new QTextBrowser();
        w->setObjectName("HelpWindow");
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowTitle(QStringLiteral("Tunecrate Help"));
        w->setOpenExternalLinks(true);
        w->resize(640, 560);
    }
    // hcFind (160) gives the manual's address with the fragment "find"; without an anchor the page
    // is scrolled to "contents" after loading.
    QUrl url = QUrl::fromLocalFile(file);
    const QString anchor = HelpAnchor(context);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    w->setSource(url);
    if (anchor.isEmpty())
        w->scrollToAnchor(QStringLiteral("contents"));
    // Help asked for from a modal dialog must be readable while the dialog
    // is open: the help window then belongs to that dialog (which also keeps
    // it above the dialog); otherwise it is a window of its own. A help
    // window left minimised comes back.
    QWidget* modal = QApplication::activeModalWidget();
    w->winId(); // makes the window, so that it can be given its owner
    // The help window is reused, so a null owner also clears one set for an earlier dialog. The
    // comparison keeps the window from owning itself.
    if (QWindow* h = w->windowHandle())
        h->setTransientParent(modal && modal != w.data() ? modal->windowHandle() : nullptr);
    // Clears just the minimised bit; a maximised window stays maximised.
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

// F1 anywhere: the open menu's context, or the focused control's.
class THelpKey final : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application, so it sees key presses before their receivers do. Only plain
    // F1 is taken; Shift+F1 and the like pass through. Returning true stops the key from going
    // further.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1 &&
            static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
            QWidget* w = QApplication::activePopupWidget();
            if (!w)
                w = QApplication::focusWidget();
            if (!w)
                w = QApplication::activeWindow();
            if (!w && o->isWidgetType())
                w = static_cast<QWidget*>(o);
            ShowHelp(HelpContextOf(w));
            return true;
        }
        return QObject::eventFilter(o, e);
    }
};

} // namespace

const std::vector<int>& HelpContexts()
{
    // Built and sorted once, so rows can be added to Topics in any order.
    static const std::vector<int> all = [] {
        std::vector<int> v;
        for (const TTopic& t : Topics)
            v.push_back(t.context);
        std::sort(v.begin(), v.end());
        return v;
    }();
    return all;
}

QString HelpAnchor(int context)
{
    for (const TTopic& t : Topics)
        if (t.context == context)
            return QString::fromLatin1(t.anchor);
    return {};
}

QString HelpFileName()
{
    // No separator is added here, so the folder has to end with one.
    return QFile::decodeName(QByteArray::fromStdString(ProgramFolder() + "tunecrate.html"));
}

void ShowHelp(int context)
{
    if (Handler())
        Handler()(context);
    else
        ShowHelpWindow(context);
}

void CloseHelp()
{
    if (QTextBrowser* w = Window())
        w->close(); // deletes itself
}

QWidget* HelpWindow()
{
    return Window().data();
}

THelpHandler SetHelpHandler(THelpHandler handler)
{
    // The caller gets the old handler and can put it back later.
    return std::exchange(Handler(), std::move(handler));
}

void SetHelpContext(QWidget* widget, int context)
{
    if (widget)
        widget->setProperty(ContextProperty, context);
}

int HelpContextOf(const QWidget* widget)
{
    // An unset property reads as 0, so setting 0 is the same as setting nothing and the climb goes
    // on. From edFind it passes the frame and stops at the find dialog with 160. A null widget
    // gives the contents.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const int c = w->property(ContextProperty).toInt();
        if (c != 0)
            return c;
    }
    return hcContents;
}

void InstallHelpKey()
{
    static THelpKey* key = nullptr;
    // A second call does nothing. Without an application object key stays null, so a later call
    // can still install the filter, which the application then owns.
    if (!key && qApp) {
        key = new THelpKey(qApp);
        qApp->installEventFilter(key);
    }
}

} // namespace tcr
