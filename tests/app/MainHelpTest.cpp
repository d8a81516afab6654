// Help from the main window: the Help menu's pages, F1 on the panels and
// menus, and the help window closed with the main window.
#include "tests/app/AppFixture.h"

#include "dialogs/Help.h"
#include "tests/support/WidgetTest.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeView>

using namespace tcr;
using namespace tcr::test;

namespace {

// Requests for help are recorded as context numbers and open no window, unless a test removes the
// handler.
class MainHelpTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        previous = SetHelpHandler([this](int c) { asked.push_back(c); });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it must not outlive it. This also undoes a handler
        // removed by a test.
        SetHelpHandler(previous);
        AppTest::TearDown();
    }
    std::vector<int> asked;
    THelpHandler previous;
};

TEST_F(MainHelpTest, ContentsAndFaqOpenTheirPagesAndF1TheFocusedPanels)
{
    auto w = Start();
    w->SetFormEnabled(true);
    w->miContents->trigger();
    w->miFAQ->trigger();
    EXPECT_EQ(asked, (std::vector<int>{hcContents, hcFAQ}));

    asked.clear();
    // Key presses follow the focus, which needs a shown and active window.
    ShowAndWait(w.get());
    w->activateWindow();
    for (QWidget* focus : {static_cast<QWidget*>(w->FileList), static_cast<QWidget*>(w->SelList)}) {
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F1);
    }
    EXPECT_EQ(asked, (std::vector<int>{hcFileList, hcSelector}));
    std::vector<int> menus;
    for (QAction* a : w->menuBar()->actions())
        menus.push_back(HelpContextOf(a->menu()));
    // One number per menu, in menu bar order.
    EXPECT_EQ(menus, (std::vector<int>{40, 41, 42, 43, 44}));
    EXPECT_EQ(HelpContextOf(w->FilePopup), hcFileMenu);
    EXPECT_EQ(HelpContextOf(w->MutePopup), hcMixer);
}

TEST_F(MainHelpTest, TheHelpWindowClosesWithTheMainWindow)
{
    // Without the recording handler, ShowHelp opens the real window.
    SetHelpHandler(nullptr);
    auto w = Start();
    ShowHelp(hcScan);
    ASSERT_TRUE(HelpWindow());
    w.reset();
    // The help window may go only once events are processed, so its end is waited for.
    EXPECT_TRUE(WaitFor([] { return HelpWindow() == nullptr; }));
}

} // namespace
