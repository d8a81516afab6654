// Record editing in the info bar, Delete Reference, Open, Save As, Quit
// without saving and the general options, from the main window as a user
// works them.
#include "AppFixture.h"

#include "app/FileListModel.h"
#include "dialogs/Find.h"
#include "dialogs/custom.h"
#include "dialogs/general.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace tcr::test {
namespace {

// Common ground for two fixtures: starting the main window on a database of known songs, choosing
// rows and typing as a user does. EditCommands and FindCommand derive from it without adding
// anything, so their tests run as two suites over the same helpers.
class EditCommandsBase : public AppTest {
protected:
    // The database has to be on disk before Start, because its path goes to the program as the
    // start argument. The window belongs to the test, which keeps the returned pointer until its
    // end.
    std::unique_ptr<TMainTunecrate> StartWith(const std::vector<Song>& songs, const char* name = "songs.dat")
    {
        const std::string db = ProgramFile(name);
        WriteDatabase(db, songs);
        auto w = Start({QString::fromStdString(db)});
        w->activateWindow();
        // Qt gives a widget the keyboard focus only inside the active window. The tests work by
        // entering and leaving edits, so without this wait their focus changes might not take
        // effect.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        boxes.clear(); // the start-up's own (a port that did not open)
        return w;
    }
    // Selection and current row are set apart from each other, so a test can make a row current
    // that is not selected, as Select(*w, {1}, 0) does.
    static void Select(TMainTunecrate& w, std::initializer_list<int> rows, int current)
    {
        QItemSelectionModel* sel = w.FileList->selectionModel();
        sel->clearSelection();
        for (int r : rows)
            sel->select(w.FileModel->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current index and leaves the selection as the loop built it; a
        // selecting flag here would change the rows just chosen.
        sel->setCurrentIndex(w.FileModel->index(current, 0), QItemSelectionModel::NoUpdate);
    }
    // The old text is selected first, so the first key press replaces it. An empty text sends no
    // key at all and leaves the edit as it was.
    static void Type(QLineEdit* e, const QString& text)
    {
        e->setFocus(Qt::MouseFocusReason);
        e->selectAll();
        // Each character as a key press with its text, as a keyboard of
        // any layout sends it.
        for (const QChar c : text) {
            // The line edit inserts the text carried by the event, so an unknown key code is
            // enough. The characters pass through the edit's own input handling, which setText
            // would not show in the same way.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(e, &press);
        }
    }
    // The text has to match in full, with the ampersand of its shortcut letter, as in "&Delete
    // Reference".
    static QAction* Popup(TMainTunecrate& w, const char* text)
    {
        for (QAction* a : w.FilePopup->actions())
            if (a->text() == QLatin1String(text))
                return a;
        return nullptr;
    }
};

class EditCommands : public EditCommandsBase {};

TEST_F(EditCommands, ArtistOfThreeRowsAsksFirstAndArrowKeysWriteAtOnce)
{
    // The test leaves the same edit in two ways. Moving the focus away with three rows selected
    // asks first, and the scripted No keeps the old artists; the arrow key writes without a
    // question.
    auto w = StartWith(SmallCatalogue());
    Select(*w, {0, 1, 2}, 1);
    Type(w->EArtist, "The Group");
    answerBox = [](const MessageBoxCall&) { return IDNO; };
    w->ETitle->setFocus(Qt::TabFocusReason); // leaving the edit
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Are you sure you want to change the Artist of these 3 files\rto The Group?");
    EXPECT_EQ(boxes[0].caption, "Confirm...");
    EXPECT_EQ(boxes[0].flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(w->Rows()[0]->Artist, "ABBA");
    EXPECT_EQ(w->Rows()[1]->Artist, "Cher");

    // Arrow Down writes all three without asking, then moves the current
    // row down: the old current row is unselected, the others stay.
    Type(w->EArtist, "  The Group ");
    boxes.clear(); // leaving the title edit asked about the title
    QTest::keyClick(w->EArtist, Qt::Key_Down);
    EXPECT_TRUE(boxes.empty());
    // The text was typed as "  The Group " and is stored without the spaces at either end.
    for (int r : {0, 1, 2})
        EXPECT_EQ(w->Rows()[std::size_t(r)]->Artist, "The Group") << r;
    // Row 1 was current and rows 0, 1 and 2 were selected. Arrow Down takes row 1 out and makes
    // row 2 current, which leaves 0 and 2.
    EXPECT_EQ(w->SelectedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(w->FileList->selectionModel()->currentIndex().row(), 2);
    // A newly written artist also has to appear in the window's list of artist names.
    EXPECT_EQ(w->Artists.IndexOf("The Group") >= 0, true);
    // Only the title marks a record as named by the user.
    EXPECT_FALSE(w->Rows()[0]->Flags & mfUserTitle);
}

// A dialog or long work that turns the window's input off takes the focus
// from the edit, but the user did not leave it: nothing is asked or written.
TEST_F(EditCommands, TurningTheWindowOffWhileAnEditHasTheFocusWritesNothing)
{
    auto w = StartWith(SmallCatalogue());
    Select(*w, {0, 1, 2}, 1);
    w->EArtist->setFocus(Qt::MouseFocusReason);
    // The check below means something only if the edit really holds the focus when the window is
    // turned off.
    ASSERT_TRUE(w->EArtist->hasFocus());
    w->SetFormEnabled(false);
    w->SetFormEnabled(true);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(w->Rows()[0]->Artist, "ABBA");
    EXPECT_EQ(w->Rows()[1]->Artist, "Cher");
}

TEST_F(EditCommands, EnterThreeTimesFillsOneFileAndGoesToTheNext)
{
    // Enter leads from artist to title, from title to comment, and from comment to the artist of
    // the next row, writing each field on the way. With one row selected no question may come up.
    auto w = StartWith(SmallCatalogue());
    Select(*w, {3}, 3);
    Type(w->EArtist, "Queen");
    QTest::keyClick(w->EArtist, Qt::Key_Return);
    EXPECT_TRUE(w->ETitle->hasFocus());
    Type(w->ETitle, QString(45, 'x'));
    QTest::keyClick(w->ETitle, Qt::Key_Return);
    Type(w->EComment, "Night at the Opera");
    QTest::keyClick(w->EComment, Qt::Key_Return);
    const TMidiFile& queen = *w->Rows()[3];
    EXPECT_EQ(queen.Artist, "Queen");
    // Of the 45 typed characters the record keeps 40, so the last five are dropped.
    EXPECT_EQ(queen.Title, std::string(40, 'x'));
    // Writing the title sets mfUserTitle; the artist test above shows that writing an artist does
    // not.
    EXPECT_TRUE(queen.Flags & mfUserTitle);
    EXPECT_EQ(queen.Comment, "Night at the Opera");
    // Enter in the comment moved the selection from row 3 to row 4 alone.
    EXPECT_EQ(w->SelectedRows(), std::vector<int>{4});
    EXPECT_TRUE(w->EArtist->hasFocus());
    EXPECT_EQ(w->EArtist->text(), ""); // the next file's artist
    EXPECT_TRUE(boxes.empty());
}

// Ctrl+click that unselects the current row leaves one other row selected:
// the edits hold that row's texts, so leaving them writes nothing over it.
TEST_F(EditCommands, OneSelectedRowBesideAnUnselectedCurrentRowShowsItsOwnTexts)
{
    auto w = StartWith(SmallCatalogue());
    // Row 1 is selected while row 0 stays current, the state that a Ctrl+click on the current row
    // leaves behind.
    Select(*w, {1}, 0);
    w->UpdateStatus();
    // These are the texts of the selected row 1, not of the current row 0, whose artist is ABBA.
    EXPECT_EQ(w->EArtist->text(), "Cher");
    EXPECT_EQ(w->ETitle->text(), "Believe");
    EXPECT_EQ(w->pnlHint->text(), "/music/pop/cher.mid (100000 Bytes) Selected");
    // The focus walks through the edits so that the artist and then the title are left without
    // typing. Had they held row 0's texts, leaving them could have written those over row 1.
    w->EArtist->setFocus(Qt::MouseFocusReason);
    w->ETitle->setFocus(Qt::TabFocusReason);
    w->EComment->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(w->Rows()[1]->Artist, "Cher");
    EXPECT_EQ(w->Rows()[1]->Title, "Believe");
    // The flag would give away a title that was written back, even one with the same text.
    EXPECT_FALSE(w->Rows()[1]->Flags & mfUserTitle);
}

TEST_F(EditCommands, TheEditsTakeOnlyWhatWindows1252Holds)
{
    auto w = StartWith(SmallCatalogue());
    Select(*w, {0}, 0);
    // The snowman has no place in Windows-1252 and is dropped, while the spaces on both sides of
    // it stay, hence the two spaces in the result. The euro sign has a place there and is kept.
    Type(w->EComment, QString::fromUtf8("Caf\u00e9 \u2603 \u20ac"));
    EXPECT_EQ(w->EComment->text(), QString::fromUtf8("Caf\u00e9  \u20ac"));
    w->EArtist->setFocus(Qt::TabFocusReason);
    // The record holds one byte per character: \xe9 for the accented e and \x80 for the euro sign.
    EXPECT_EQ(w->Rows()[0]->Comment, "Caf\xe9  \x80");
}

TEST_F(EditCommands, DeleteReferenceForgetsTheLastRowsEverywhereAndLeavesTheFiles)
{
    auto w = StartWith(SmallCatalogue());
    const std::string kept = ProgramFile("plain.mid");
    test::WriteAll(kept, "MThd");
    // The find results are filled with all six records, so that they too point at the two about to
    // be freed.
    w->FindResults.assign(w->Rows().begin(), w->Rows().end());
    Select(*w, {4, 5}, 5);
    Popup(*w, "&Delete Reference")->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Are you sure you want to delete these 2 references ?");
    EXPECT_EQ(Names(w->Rows()), (std::vector<std::string>{"abba.mid", "cher.mid", "abba2.kar", "queen.mid"}));
    EXPECT_EQ(w->Database.size(), 4u);
    // Six results less the two deleted records: a list that is not on screen has to let go of them
    // as well.
    EXPECT_EQ(w->FindResults.size(), 4u);
    EXPECT_TRUE(w->SelectedRows().empty());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(kept)));
    // One row: the question in the singular; No keeps it.
    boxes.clear();
    answerBox = [](const MessageBoxCall&) { return IDNO; };
    Select(*w, {0}, 0);
    Popup(*w, "&Delete Reference")->trigger();
    EXPECT_EQ(boxes[0].text, "Are you sure you want to delete this reference ?");
    EXPECT_EQ(w->Database.size(), 4u);
}

TEST_F(EditCommands, OpenTakesADatNameInAnyCaseAndRefusesOtherFiles)
{
    auto w = StartWith(SmallCatalogue());
    const std::string other = ProgramFile("Other Songs.DAT");
    WriteDatabase(other, {SmallCatalogue()[0]});
    // The selector is moved off its first kind, so that SelKind() being 0 further down shows that
    // Open has set it back.
    w->SelCombo->setCurrentIndex(2);
    w->SelComboChange(nullptr);
    dialogAnswer = QString::fromStdString(other);
    w->miOpen->trigger();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Open Database...");
    EXPECT_EQ(dialogs[0].filter, "Databases|*.dat");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(w->DatabaseName, other); // the case is kept
    // The data folder follows the opened file and ends in a slash.
    EXPECT_EQ(w->DatPath, program.path().toStdString() + "/");
    EXPECT_EQ(w->Database.size(), 1u);
    EXPECT_EQ(w->SelKind(), 0);
    EXPECT_EQ(w->windowTitle(), "Other Songs.DAT - Tunecrate95 V2.07");
    EXPECT_TRUE(w->FormEnabled());
    // The old database was saved before it went.
    TMidiFileList old;
    ASSERT_TRUE(LoadDatabase(nullptr, ProgramFile("songs.dat"), old, 10, nullptr));
    EXPECT_EQ(old.size(), SmallCatalogue().size());

    const std::string text = ProgramFile("list.txt");
    test::WriteAll(text, "abba.mid\n");
    dialogAnswer = QString::fromStdString(text);
    w->miOpen->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Not a Tunecrate Database file.");
    EXPECT_EQ(boxes[0].caption, "File Error...");
    EXPECT_EQ(boxes[0].flags, unsigned(MB_OK | MB_ICONEXCLAMATION));
    // A refused file changes nothing: the database opened before it stays the current one.
    EXPECT_EQ(w->DatabaseName, other);
}

TEST_F(EditCommands, SaveAsToAFolderThatIsNotThereSaysWhere)
{
    auto w = StartWith(SmallCatalogue());
    // The folder "missing" is not created anywhere in the test, so the save cannot succeed.
    const std::string name = program.path().toStdString() + "/missing/copy.dat";
    dialogAnswer = QString::fromStdString(name);
    w->miSaveAs->trigger();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Unable to save the database to " + name + ".\rPlease check the path/file and try again.");
    EXPECT_EQ(boxes.back().caption, "Backup Error...");
    // The new name is taken over only by a save that worked, so the database keeps its old one.
    EXPECT_EQ(w->DatabaseName, ProgramFile("songs.dat"));
}

TEST_F(EditCommands, QuitWithoutSavingKeepsTheDatabaseFileButWritesTheSettings)
{
    auto w = StartWith(SmallCatalogue());
    // The bytes are read before the edit, to be compared with the file after quitting.
    const QByteArray before = ReadFile(ProgramFile("songs.dat"));
    Select(*w, {0}, 0);
    Type(w->EArtist, "Changed");
    w->ETitle->setFocus(Qt::TabFocusReason);
    // This makes sure there is a change to lose. Without it, the file being equal at the end would
    // prove nothing.
    ASSERT_EQ(w->Rows()[0]->Artist, "Changed");
    w->ExportPath = "/somewhere/";
    w->miQuitNoSave->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ReadFile(ProgramFile("songs.dat")), before);
    // The export path was set in memory only, so finding it in the settings file shows that
    // quitting wrote the settings.
    EXPECT_EQ(ReadIni(IniPath())["General"]["ExportPath"], "/somewhere/");
}

TEST_F(EditCommands, MapPermanentlyRewritesTheFoldersAndTheSelectorValues)
{
    auto w = StartWith({{"c:\\midi", "a.mid", "", "", "", "", 1, 1, 0},
                        {"C:\\MIDI", "b.mid", "", "", "", "", 1, 1, 0},
                        {"/c/music", "c.mid", "", "", "", "", 1, 1, 0}});
    w->SelCombo->setCurrentIndex(4); // directories
    w->SelComboChange(nullptr);
    // The dialog runs its own event loop inside trigger(), which returns only when the dialog
    // closes. The work on the dialog is therefore queued first and runs once that loop is going.
    QTimer::singleShot(0, w.get(), [&] {
        TGeneralDlg& d = *w->Windows.Find<TGeneralDlg>();
        d.cbDrive1->setCurrentIndex(d.cbDrive1->findText("c"));
        d.cbDrive2->setCurrentIndex(d.cbDrive2->findText("d"));
        d.Button3->click();
        d.Button2->click(); // Cancel: the mapping stays, the options do not change
    });
    w->miGeneral->trigger();
    std::vector<std::string> paths;
    for (const auto& r : w->Database)
        paths.push_back(r->Path);
    // Only the lower-case drive c: was mapped to d:. "C:\\MIDI" keeps its capital letter, and
    // "/c/music" has no drive letter to replace.
    EXPECT_EQ(paths, (std::vector<std::string>{"d:\\midi", "C:\\MIDI", "/c/music"}));
    QStringList shown;
    for (int i = 0; i < w->SelList->count(); ++i)
        shown << w->SelList->item(i)->text();
    // One entry stands for both spellings of the folder.
    EXPECT_EQ(shown, (QStringList{"/c/music", "d:\\midi"}));
    EXPECT_EQ(w->DriveTo, 99);
}

class FindCommand : public EditCommandsBase {};

TEST_F(FindCommand, EachFieldFindsItsRecordsAndNothingFoundKeepsTheList)
{
    auto w = StartWith(SmallCatalogue());
    // Each row gives the index in the field box, the search text and the file names expected in
    // list order. An empty list of names means that the search must report nothing found.
    const struct {
        int field;
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {0, "ABBA", {"abba.mid", "abba2.kar"}}, // lowered: finds the artists
        // Folders stay as stored in "Any Field": "/music/Pop" is not found.
        {0, "/music/pop", {"abba.mid", "cher.mid"}},
        {2, "/music/pop", {"abba.mid", "cher.mid", "abba2.kar"}},
        {3, "nobody", {}},
        {1, "ABBA", {"abba.mid", "abba2.kar"}},
        {2, "rock", {"queen.mid", "unknown.mid", "plain.mid"}},
        {3, "zap", {"plain.mid"}},
        {4, "rhapsody", {"queen.mid"}},
        {5, "voyetra", {"plain.mid"}},
        {6, "LIVE", {"abba.mid", "abba2.kar", "queen.mid"}},
    };
    for (const auto& c : cases) {
        boxes.clear();
        // The rows shown before the search are kept for the case that finds nothing: the search
        // for "nobody" has to leave the three rows of the case before it.
        const std::vector<std::string> before = Names(w->Rows());
        // Queued before the command, since the dialog blocks inside trigger(). The references to c
        // and w stay good because the closure has run by the time trigger() returns.
        QTimer::singleShot(0, w.get(), [&] {
            TFindDlg& d = *w->Windows.Find<TFindDlg>();
            d.edFind->setText(c.text);
            d.cbField->setCurrentIndex(c.field);
            d.Button1->click();
        });
        w->miFind->trigger();
        if (c.names.empty()) {
            ASSERT_EQ(boxes.size(), 1u) << c.text;
            EXPECT_EQ(boxes[0].text, "No files matched the search text.");
            EXPECT_EQ(boxes[0].caption, "Find Files...");
            EXPECT_EQ(Names(w->Rows()), before);
            // The rows on screen stay, yet the stored results of the earlier search are emptied.
            EXPECT_TRUE(w->FindResults.empty());
        } else {
            EXPECT_TRUE(boxes.empty()) << c.text;
            EXPECT_EQ(w->SelKind(), 1);
            // A search goes through the whole catalogue and not just the rows shown: "rock" finds
            // queen.mid right after a search that listed only the ABBA songs.
            EXPECT_EQ(Names(w->Rows()), c.names) << c.field << " " << c.text;
            EXPECT_TRUE(w->SelectedRows().empty());
        }
    }
    // An empty text is found nowhere.
    boxes.clear();
    QTimer::singleShot(0, w.get(), [&] {
        TFindDlg& d = *w->Windows.Find<TFindDlg>();
        d.edFind->clear();
        d.Button1->click();
    });
    w->miFind->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No files matched the search text.");
}

TEST_F(FindCommand, CustomTextsAreAppendedAndRemovedInTheirOrder)
{
    auto w = StartWith(SmallCatalogue());
    w->SelCombo->setCurrentIndex(6);
    w->SelComboChange(nullptr);
    // The four entries cover spaces around a text, a plain one, a repeat and a blank. The first is
    // trimmed to "live", the repeat is added again, and the blank adds nothing, which leaves
    // three.
    for (const char* text : {"  live ", "demo", "live", "   "}) {
        QTimer::singleShot(0, w.get(), [&w, text] {
            TCustomDlg& d = *w->Windows.Find<TCustomDlg>();
            d.Edit1->setText(text);
            d.Button1->click();
        });
        w->miCustomAdd->trigger();
    }
    QStringList shown;
    for (int i = 0; i < w->SelList->count(); ++i)
        shown << w->SelList->item(i)->text();
    EXPECT_EQ(shown, (QStringList{"live", "demo", "live"}));
    // Only the chosen first "live" may go; the later one with the same text stays behind "demo".
    w->SelList->setCurrentRow(0);
    w->miCustomRemove->trigger();
    ASSERT_EQ(w->CustomList.Count(), 2);
    EXPECT_EQ(w->CustomList[0], "demo");
    EXPECT_EQ(w->SelList->count(), 2);
    // Add works only under the custom kind.
    w->SelCombo->setCurrentIndex(0);
    w->SelComboChange(nullptr);
    // No answer is queued here, because under this kind the command must not open its dialog. If
    // it did, the test would wait in it.
    w->miCustomAdd->trigger();
    EXPECT_EQ(w->CustomList.Count(), 2);
}

} // namespace
} // namespace tcr::test
