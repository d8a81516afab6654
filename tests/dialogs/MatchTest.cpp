/*
 * Runs the list dialog through its own controls and checks both ends: the preview grid before OK,
 * and the records, results and main window state after it. A test fills db, writes a list into the
 * temporary folder and calls Execute, whose flag chooses between importing artist and title
 * (false) and finding files (true). Execute returns with the dialog open, and a click on OK
 * returns when the run is over, so the checks can follow directly. The host's lambdas put what the
 * dialog reports into the fixture, and message boxes arrive in boxes.
 */
#include "dialogs/Match.h"
#include "dialogs/OneCharCombo.h"
#include "dialogs/progress.h"
#include "tests/dialogs/DialogTest.h"
#include "tests/support/TempDir.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace tcr;

namespace {

class MatchTest : public test::DialogTest {
protected:
    test::TempDir dir;
    TMidiFileList db;
    std::vector<TMidiFile*> results;
    int shown = 0;
    std::vector<bool> enables; // the main window's enabled state, as set

    std::unique_ptr<TMatchDlg> Make()
    {
        TMatchDlgHost host;
        host.Database = &db;
        // Replaces the former results whole, so a test that runs two dialogs sees those of the
        // latest run.
        host.SetFindResults = [this](std::vector<TMidiFile*> found) { results = std::move(found); };
        host.ShowFindResults = [this] { ++shown; };
        host.EnableMainWindow = [this](bool on) { enables.push_back(on); };
        return std::make_unique<TMatchDlg>(std::move(host));
    }
    // Each call overwrites the same list.txt and returns its path, ready for Execute.
    std::string List(const std::string& text)
    {
        test::WriteAll(dir / "list.txt", text);
        return dir / "list.txt";
    }
    static QString Cell(const TMatchDlg& d, int row, int col)
    {
        // item() gives null for a cell that was not set or lies outside the grid; such a cell
        // reads as empty text.
        const QTableWidgetItem* i = d.ColGrid->item(row, col);
        return i ? i->text() : QString();
    }
};

} // namespace

TEST_F(MatchTest, TheDefaultLayoutPreviewsTwentyRowsAndImportsArtistAndTitle)
{
    db.push_back(Record("/a", "song1.mid", "old", "old"));
    db.push_back(Record("/b", "other.mid", "old", "old"));
    std::string text;
    // 25 lines against a preview of 20 show where the grid stops. Row 19 is the twentieth line,
    // hence "Artist 20" below.
    for (int i = 1; i <= 25; ++i)
        text += "C:\\MIDI\\SONG" + std::to_string(i) + ".MID\tArtist " + std::to_string(i) + "\tTitle\r\n";
    auto dlg = Make();
    dlg->Execute(List(text), false);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), "Import Catalog...");
    EXPECT_EQ(enables, std::vector<bool>{false});
    EXPECT_EQ(dlg->ColGrid->rowCount(), 20);
    EXPECT_EQ(Cell(*dlg, 0, 0), "C:\\MIDI\\SONG1.MID");
    EXPECT_EQ(Cell(*dlg, 19, 1), "Artist 20");
    ASSERT_TRUE(dlg->BtnOK->isEnabled());
    dlg->BtnOK->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->ProgressDlg->isVisible());
    // The match goes by file name without folder or case: C:\MIDI\SONG1.MID finds song1.mid in /a.
    // Other.mid is in no line and stays out of the results.
    EXPECT_EQ(Paths(results), std::vector<std::string>{"/a"});
    EXPECT_EQ(db[0]->Artist, "Artist 1");
    EXPECT_EQ(db[0]->Title, "Title");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(enables, (std::vector<bool>{false, true}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MatchTest, QualifierDelimiterFirstRowAndColumnsShapeThePreview)
{
    auto dlg = Make();
    dlg->Execute(List("\"Artist\",\"Title\",\"File\"\n\"ABBA\",\"SOS\",\"sos.mid\"\n\"Cher\",\"Believe\"\n"), true);
    EXPECT_EQ(dlg->windowTitle(), "Find files from list...");
    dlg->Combo1->setCurrentIndex(0); // the double quote
    test::DialogTest::Soon(dlg.get(), [] {});
    dlg->Combo2->setEditText(",");
    // Rows count from 1, so 2 passes over the heading line and the ABBA line becomes grid row 0.
    dlg->udRow->setValue(2);
    EXPECT_EQ(Cell(*dlg, 0, 0), "ABBA");
    // File name in column 3, artist 1, title 2: the third row has no file.
    dlg->udFile->setValue(3);
    // The grid shows file, artist and title in that order, whatever their columns in the list.
    // Cell 0, 0 therefore changes from the first field to the third.
    dlg->udArtist->setValue(1);
    dlg->udTitle->setValue(2);
    EXPECT_EQ(Cell(*dlg, 0, 0), "sos.mid");
    EXPECT_EQ(Cell(*dlg, 1, 0), "#No Data");
    EXPECT_FALSE(dlg->BtnOK->isEnabled());
    // The lone arrows move all three columns together.
    dlg->UpDown1Down->click();
    EXPECT_EQ(dlg->udFile->value(), 2);
    EXPECT_EQ(dlg->udArtist->value(), 1); // already at the first column
    EXPECT_EQ(dlg->udTitle->value(), 1);
    EXPECT_EQ(Cell(*dlg, 1, 0), "Believe");
    EXPECT_TRUE(dlg->BtnOK->isEnabled());
    // A first row past the end previews nothing and leaves OK off; closing
    // gives the main window back.
    dlg->udRow->setValue(9);
    EXPECT_EQ(dlg->ColGrid->rowCount(), 0);
    EXPECT_FALSE(dlg->BtnOK->isEnabled());
    dlg->BtnCancel->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(enables, (std::vector<bool>{false, true}));
    // Escape and the close box give it back too.
    for (const auto& leave : std::vector<std::function<void()>>{[&] { QTest::keyClick(dlg.get(), Qt::Key_Escape); },
                                                                 [&] { dlg->close(); }}) {
        // Cleared so that each way of leaving must produce its own pair of off and on. The same
        // dialog is opened again, so Execute has to work more than once.
        enables.clear();
        dlg->Execute(List("a.mid\tA\tT\n"), false);
        leave();
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(enables, (std::vector<bool>{false, true}));
    }
}

TEST_F(MatchTest, AListThatCannotBeOpenedIsReportedAndGivesTheMainWindowBack)
{
    auto dlg = Make();
    dlg->Execute(dir / "missing.txt", false);
    EXPECT_FALSE(dlg->isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Couldn't open the datafile !");
    EXPECT_EQ(boxes[0].caption, "File Error");
    EXPECT_EQ(boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    // The main window is switched off before the list is opened, so the failure path has to switch
    // it on again.
    EXPECT_EQ(enables, (std::vector<bool>{false, true}));
}

// Cancel and the progress window's close box stop the run; what was found
// stays; the counter says "found" in find mode.
TEST_F(MatchTest, StoppingTheRunKeepsWhatWasFound)
{
    std::string text;
    for (int i = 0; i < 10; ++i) {
        db.push_back(Record("/p" + std::to_string(i), "s" + std::to_string(i) + ".mid"));
        text += "s" + std::to_string(i) + ".mid\tA\tT\r"; // lines ended by CR alone
    }
    for (bool closeBox : {false, true}) {
        auto dlg = Make();
        enables.clear();
        shown = 0;
        dlg->Execute(List(text), true);
        QString counter, caption;
        dlg->OnLine = [&](int index) {
            if (index == 1) {
                counter = dlg->ProgressDlg->Label1->text();
                caption = dlg->ProgressDlg->windowTitle();
            }
            if (index == 4) {
                if (closeBox)
                    dlg->ProgressDlg->close();
                else
                    dlg->ProgressDlg->BtnClose->click();
            }
        };
        dlg->BtnOK->click();
        EXPECT_EQ(counter, "0 files found");
        EXPECT_EQ(caption, "Finding files from list...");
        EXPECT_EQ(Paths(results), (std::vector<std::string>{"/p0", "/p1", "/p2", "/p3"})) << closeBox;
        // Find mode leaves the records alone, although the lines carry an artist and a title.
        EXPECT_EQ(db[0]->Artist, "");
        EXPECT_FALSE(dlg->ProgressDlg->isVisible());
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(enables, (std::vector<bool>{false, true}));
    }
}

TEST_F(MatchTest, ALineMissingAFieldPastThePreviewEndsTheRunWithTheErrorBox)
{
    db.push_back(Record("/a", "a.mid"));
    db.push_back(Record("/z", "z.mid"));
    std::string text;
    // Twenty whole lines that match nothing fill the preview, which pushes the short line to place
    // 22, where only the run itself meets it.
    for (int i = 0; i < 20; ++i)
        text += "x" + std::to_string(i) + ".mid\tA\tT\n";
    text += "a.mid\tArtist\tTitle\nz.mid\tno title\n";
    auto dlg = Make();
    dlg->Execute(List(text), false);
    ASSERT_TRUE(dlg->BtnOK->isEnabled()); // the preview's 20 rows are whole
    dlg->BtnOK->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "An error occured while crossmatching the data file !\rUse Quit w/o Saving and check your datafile.");
    EXPECT_EQ(boxes[0].caption, "Error");
    // The short line still counts as a match: its file name is found and its second field is
    // stored as the artist before the absent title ends the run. Both files are shown in spite of
    // the error.
    EXPECT_EQ(Paths(results), (std::vector<std::string>{"/a", "/z"}));
    EXPECT_EQ(db[0]->Title, "Title");
    EXPECT_EQ(db[1]->Artist, "no title");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(enables.back(), true);
}

TEST_F(MatchTest, AListWithoutMatchesEndsWithTheNoMatchBox)
{
    db.push_back(Record("/a", "a.mid"));
    auto dlg = Make();
    dlg->Execute(List("b.mid\tB\tT\n"), false);
    dlg->BtnOK->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No files matched");
    EXPECT_EQ(boxes[0].caption, "Information");
    EXPECT_EQ(boxes[0].flags, unsigned(MB_OK | MB_ICONINFORMATION));
    EXPECT_TRUE(results.empty());
    // With nothing found the box takes the place of the results list, and the main window is still
    // given back.
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(enables, (std::vector<bool>{false, true}));
}
