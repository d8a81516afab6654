/*
 * Runs the duplicate finder on a catalogue held in memory and checks what reaches the host, the
 * count caption and the message box. The fixture's host hands the dialog db and writes its answers
 * back into results and shown. A search test fills db, makes the dialog, gives Soon the clicks and
 * then calls Execute, whose return value tells how the dialog ended. The clicks must be handed
 * over first, because the test gets no further until Execute returns.
 */
#include "dialogs/Help.h"
#include "dialogs/dlgDub.h"
#include "dialogs/progress.h"
#include "tests/dialogs/DialogTest.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace tcr;

namespace {

class DupDlgTest : public test::DialogTest {
protected:
    TMidiFileList db;
    // The one null entry tells an untouched list from an emptied one: a search without duplicates
    // leaves it empty, while Help and Cancel leave the null in place.
    std::vector<TMidiFile*> results{nullptr}; // stale until the finder empties it
    int shown = 0;
    std::vector<int> help;

    std::unique_ptr<TDupDlg> Make()
    {
        // The host points at db and its callbacks capture the fixture, so the dialog must not
        // outlive the test.
        TDupDlgHost host;
        host.Database = &db;
        host.SetFindResults = [this](std::vector<TMidiFile*> found) { results = std::move(found); };
        host.ShowFindResults = [this] { ++shown; };
        return std::make_unique<TDupDlg>(std::move(host));
    }
};

} // namespace

TEST_F(DupDlgTest, EachCriterionShowsItsGroupsAndTheCount)
{
    db.push_back(Record("/a", "song.mid", "ABBA", "SOS", 10));
    db.push_back(Record("/b", "song.mid", "ABBA", "SOS", 20));
    db.push_back(Record("/c", "Song.mid", "ABBA", "SOS", 10));
    db.push_back(Record("/d", "song.mid", "", "SOS", 10));
    // Criterion 0 leaves out /c, whose name differs only in its capital S. Criterion 1 also drops
    // /b, with 20 where the others have 10. Criterion 2 takes /c despite its name but not /d,
    // whose "ABBA" field is empty.
    const struct {
        int criterion;
        std::vector<std::string> paths;
    } cases[] = {
        {0, {"/a", "/b", "/d"}},
        {1, {"/a", "/d"}},
        {2, {"/a", "/b", "/c"}},
    };
    auto dlg = Make();
    for (const auto& c : cases) {
        shown = 0;
        QString count;
        Soon(dlg.get(), [&] {
            EXPECT_EQ(dlg->Panel2->text(), "Dups: 0"); // reset at every showing
            dlg->cbBase->setCurrentIndex(c.criterion);
            dlg->btnOk->click();
            // Read straight after the click, so the search must be over when click() returns.
            count = dlg->Panel2->text();
        });
        EXPECT_EQ(dlg->Execute(), TDupDlg::mrOk);
        EXPECT_EQ(Paths(results), c.paths);
        // The caption counts files, not groups: three files sharing one name give "Dups: 3".
        EXPECT_EQ(count, QString("Dups: %1").arg(c.paths.size()));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(dlg->cbBase->currentIndex(), c.criterion); // kept for the next use
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DupDlgTest, NoDuplicatesEmptiesTheFindResultAndSaysSo)
{
    db.push_back(Record("/a", "one.mid"));
    auto dlg = Make();
    Soon(dlg.get(), [&] { dlg->btnOk->click(); });
    EXPECT_EQ(dlg->Execute(), TDupDlg::mrOk);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No duplicate files found.");
    EXPECT_EQ(boxes[0].caption, "Information...");
    EXPECT_EQ(boxes[0].flags, unsigned(MB_OK | MB_ICONINFORMATION));
}

// Cancel, Escape and the close box stop a running search; the groups found
// so far stay, and OK and the criterion are off while it runs.
TEST_F(DupDlgTest, StoppingASearchKeepsTheGroupsFoundSoFar)
{
    // Each name occurs twice, 300 records apart: /p0 and /p300 are both song0.mid.
    for (int i = 0; i < 600; ++i)
        db.push_back(Record("/p" + std::to_string(i), "song" + std::to_string(i % 300) + ".mid"));
    const struct {
        const char* how;
        std::function<void(TDupDlg&)> stop;
    } cases[] = {
        {"Cancel", [](TDupDlg& d) { d.CancelBtn->click(); }},
        {"Escape", [](TDupDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](TDupDlg& d) { d.close(); }},
    };
    for (const auto& c : cases) {
        auto dlg = Make();
        bool offWhileRunning = false;
        dlg->OnVisit = [&](int index) {
            // Stops from inside the search, at a known record, so the number of groups found is
            // the same in every run.
            if (index == 100) {
                offWhileRunning = !dlg->btnOk->isEnabled() && !dlg->cbBase->isEnabled() && dlg->Searching();
                c.stop(*dlg);
            }
        };
        Soon(dlg.get(), [&] { dlg->btnOk->click(); });
        EXPECT_EQ(dlg->Execute(), TDupDlg::mrCancel) << c.how;
        EXPECT_TRUE(offWhileRunning) << c.how;
        // Records 0 to 99 started their groups: each has its copy 300 later.
        ASSERT_EQ(results.size(), 200u) << c.how;
        EXPECT_EQ(results[0]->Path, "/p0");
        EXPECT_EQ(results[1]->Path, "/p300");
        // Groups lie one after another, each file before its copy, so entry 2k+1 is /p(k+300); for
        // k = 99 that is entry 199, /p399.
        EXPECT_EQ(results[199]->Path, "/p399");
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(dlg->btnOk->isEnabled() && dlg->cbBase->isEnabled());
        shown = 0;
    }
}

TEST_F(DupDlgTest, HelpShowsItsTopicAndClosesTheDialog)
{
    auto dlg = Make();
    const THelpHandler old = SetHelpHandler([this](int c) { help.push_back(c); });
    Soon(dlg.get(), [&] { dlg->Button1->click(); });
    EXPECT_EQ(dlg->Execute(), TDupDlg::mrAbort);
    // The handler captures this fixture, so the old one goes back before the test ends.
    SetHelpHandler(old);
    EXPECT_EQ(help, std::vector<int>{320});
    EXPECT_EQ(HelpContextOf(dlg->cbBase), 320);
    Soon(dlg.get(), [&] { dlg->CancelBtn->click(); });
    EXPECT_EQ(dlg->Execute(), TDupDlg::mrCancel);
    EXPECT_EQ(results, std::vector<TMidiFile*>{nullptr}); // nothing searched
}

// A dialog border: the finder and the list run's progress window keep the
// size of their contents and cannot be dragged larger or smaller.
TEST_F(DupDlgTest, TheFinderAndTheProgressWindowCannotBeResized)
{
    auto dlg = Make();
    TProgressDlg progress;
    for (QDialog* d : {static_cast<QDialog*>(dlg.get()), static_cast<QDialog*>(&progress)}) {
        d->show();
        EXPECT_EQ(d->minimumSize(), d->maximumSize()) << d->objectName().toStdString();
        d->hide();
    }
    EXPECT_GE(dlg->width(), 340);
    EXPECT_GE(progress.width(), 280);
}
