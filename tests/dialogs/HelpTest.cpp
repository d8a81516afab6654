// The help service: every context has its topic in the manual, F1 finds
// the context of the focused control through its parents, and the help
// window shows the topic and closes when asked.
#include "dialogs/Help.h"

#include "tests/support/TempDir.h"
#include "tests/support/WidgetTest.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

using namespace tcr;

namespace {

std::set<QString> AnchorsOf(const std::string& html)
{
    std::set<QString> out;
    const QRegularExpression re(R"re(<a name="([^"]+)")re");
    auto it = re.globalMatch(QString::fromStdString(html));
    while (it.hasNext())
        out.insert(it.next().captured(1));
    return out;
}

// Records what the service is asked for while it lives.
struct HelpRecorder {
    HelpRecorder()
    {
        previous = SetHelpHandler([this](int c) { asked.push_back(c); });
    }
    ~HelpRecorder() { SetHelpHandler(previous); }
    std::vector<int> asked;
    THelpHandler previous;
};

TEST(Help, EveryContextHasItsTopicInTheManual)
{
    const char* src = std::getenv("TCR95_TEST_SOURCE_DIR");
    ASSERT_TRUE(src);
    const std::string html = test::ReadAll(std::string(src) + "/resources/help/tunecrate.html");
    const std::set<QString> anchors = AnchorsOf(html);
    EXPECT_TRUE(anchors.count("contents"));
    const std::vector<int> expected = {2,  20, 21, 22, 23,  25,  40,  41,  42,  43,  44,  50,
                                       53, 60, 72, 80, 100, 160, 180, 260, 280, 300, 320, 340};
    EXPECT_EQ(HelpContexts(), expected);
    for (int c : HelpContexts())
        EXPECT_TRUE(anchors.count(HelpAnchor(c))) << c << " -> " << HelpAnchor(c).toStdString();
    EXPECT_EQ(HelpAnchor(hcContents), "");
    EXPECT_EQ(HelpAnchor(9999), "");
    // Every link of the manual leads somewhere in it.
    const QRegularExpression link(R"re(href="#([^"]+)")re");
    for (auto it = link.globalMatch(QString::fromStdString(html)); it.hasNext();) {
        const QString target = it.next().captured(1);
        EXPECT_TRUE(anchors.count(target)) << target.toStdString();
    }
    // The build puts the manual beside the programs.
    EXPECT_EQ(test::ReadAll(HelpFileName().toStdString()), html);
}

TEST(Help, F1AsksForTheContextOfTheFocusedControlOrItsNearestParent)
{
    HelpRecorder help;
    InstallHelpKey();
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* inner = new QLineEdit(panel);
    auto* plain = new QLineEdit(&window);
    auto* own = new QLineEdit(panel);
    auto* v = new QVBoxLayout(&window);
    v->addWidget(panel);
    v->addWidget(plain);
    auto* pv = new QVBoxLayout(panel);
    pv->addWidget(inner);
    pv->addWidget(own);
    SetHelpContext(panel, hcInfoBar);
    SetHelpContext(own, hcFind);
    test::ShowAndWait(&window);
    window.activateWindow();

    for (QWidget* w : {static_cast<QWidget*>(inner), static_cast<QWidget*>(own), static_cast<QWidget*>(plain)}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_F1);
    }
    EXPECT_EQ(help.asked, (std::vector<int>{hcInfoBar, hcFind, hcContents}));
    EXPECT_EQ(HelpContextOf(inner), hcInfoBar);
    EXPECT_EQ(HelpContextOf(nullptr), hcContents);
}

TEST(Help, TheWindowShowsTheTopicAndClosesWhenAsked)
{
    ShowHelp(hcScan);
    QWidget* w = HelpWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Tunecrate Help");
    auto* browser = qobject_cast<QTextBrowser*>(w);
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->source().fragment(), "scan");
    EXPECT_TRUE(browser->toPlainText().contains("Scanning folders"));
    ShowHelp(hcFAQ); // the same window, another topic
    EXPECT_EQ(HelpWindow(), w);
    EXPECT_EQ(browser->source().fragment(), "faq");
    ShowHelp(hcContents);
    EXPECT_EQ(browser->source().fragment(), "");
    CloseHelp();
    EXPECT_TRUE(test::WaitFor([] { return HelpWindow() == nullptr; }));
    CloseHelp(); // closed already: nothing happens
}

// Whether a window takes input, as the modal dialogs of the program leave
// it.
class BlockedSpy : public QObject {
public:
    explicit BlockedSpy(QWidget* w) { w->installEventFilter(this); }
    bool blocked = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowBlocked)
            blocked = true;
        else if (e->type() == QEvent::WindowUnblocked)
            blocked = false;
        return false;
    }
};

TEST(Help, TheTopicAskedForFromAModalDialogCanBeReadWhileTheDialogIsOpen)
{
    ShowHelp(hcContents);
    QWidget* w = HelpWindow();
    ASSERT_TRUE(w);
    BlockedSpy spy(w);
    w->showMinimized();

    QDialog dialog;
    bool blockedByTheDialog = false, blockedAfterHelp = true, minimizedAfterHelp = true;
    QTimer::singleShot(0, &dialog, [&] {
        blockedByTheDialog = spy.blocked;
        ShowHelp(hcScan); // the dialog's Help button
        blockedAfterHelp = spy.blocked;
        minimizedAfterHelp = w->isMinimized();
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(blockedByTheDialog); // the window as it was: behind the dialog
    EXPECT_FALSE(blockedAfterHelp);
    EXPECT_FALSE(minimizedAfterHelp);
    EXPECT_FALSE(spy.blocked);
    CloseHelp();
    EXPECT_TRUE(test::WaitFor([] { return HelpWindow() == nullptr; }));
}

} // namespace
