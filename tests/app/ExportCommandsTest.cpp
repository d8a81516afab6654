// The export, log options, list import and duplicates commands from the
// main window's menus, with their dialogs answered as a user would.
#include "AppFixture.h"

#include "dialogs/Expopt.h"
#include "dialogs/Match.h"
#include "dialogs/dlgDub.h"
#include "dialogs/OneCharCombo.h"
#include "platform/core/DateTime.h"
#include "tests/support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <csignal>
#include <sys/resource.h>

namespace tcr::test {
namespace {

// Both values are packed as DOS file dates, with the day in the high word: years since 1980, then
// 4 bits of month and 5 of day. 0x1ECF is 15 * 512 + 6 * 32 + 15, and 0x2A22 is 21 * 512 + 1 * 32
// + 2.
constexpr std::int32_t June15_1995 = 0x1ECF528F;
constexpr std::int32_t Jan2_2001 = 0x2A220000;

// Fixes the date format for the time of each test, because the exports print dates and are
// compared with stored files. FormatSettings() is shared by the whole process, so the old settings
// are kept in saved_ and put back afterwards; without that, later tests would run with the changed
// format.
class ExportCommands : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        saved_ = FormatSettings();
        FormatSettings().ShortDateFormat = "dd/mm/yyyy";
        FormatSettings().DateSeparator = '/';
    }
    void TearDown() override
    {
        FormatSettings() = saved_;
        AppTest::TearDown();
    }

    // A catalogue of twelve songs (SmallCatalogue twice over) with fixed dates.
    std::unique_ptr<TMainTunecrate> StartWithSongs()
    {
        // Each song appears twice, six rows apart, which is what gives the import two matches for
        // a name and the duplicates command its pairs.
        std::vector<Song> songs = SmallCatalogue();
        for (const Song& s : SmallCatalogue())
            songs.push_back(s);
        const std::string db = ProgramFile("songs.dat");
        WriteDatabase(db, songs);
        auto w = Start({QString::fromStdString(db)});
        int i = 0;
        for (const auto& r : w->Database) {
            // Records 0, 5 and 10 get the date 0 and the others a real one, so an export meets
            // both. The dates are set on the loaded records, not in the database file.
            r->Date = i % 5 ? June15_1995 : 0;
            r->Added = Jan2_2001;
            ++i;
        }
        boxes.clear(); // the start-up's own (a port that did not open)
        return w;
    }

    // The export through the menu: Act sets the options dialog up and
    // leaves it with a button.
    void Export(TMainTunecrate& w, const std::string& file, const std::function<void(TExpDlg&)>& act)
    {
        // The answer for the file dialog must be in place before the trigger, because that dialog
        // follows the options dialog within the same call. What act captures by reference stays
        // valid, since the trigger returns only when both are done.
        dialogAnswer = QString::fromStdString(file);
        QTimer::singleShot(0, &w, [&w, act] {
            TExpDlg* dlg = w.Windows.Find<TExpDlg>();
            ASSERT_NE(dlg, nullptr);
            act(*dlg);
        });
        w.miExport->trigger();
    }

    // TCR95_TEST_SOURCE_DIR must be set to the source folder before the tests run: a std::string
    // cannot be built from the null that getenv returns otherwise.
    static std::string Golden(const char* name)
    {
        return std::string(std::getenv("TCR95_TEST_SOURCE_DIR")) + "/tests/app/golden/" + name;
    }
    // The export with its first line's date made the golden file's.
    static std::string WithoutToday(std::string text)
    {
        // Built with the format chosen in SetUp, so it has the ten characters of dd/mm/yyyy, as
        // many as the text put in its place.
        const std::string today = DateToStr(Date());
        const std::size_t at = text.find(today);
        // Only a date in the first line is replaced; the same text further down belongs to a
        // record and has to match as it is.
        if (at != std::string::npos && at < text.find('\n'))
            text.replace(at, today.size(), "01/01/2000");
        return text;
    }

private:
    TFormatSettings saved_;
};

TEST_F(ExportCommands, TableExportMatchesItsGoldenFile)
{
    auto w = StartWithSongs();
    const std::string file = program.path().toStdString() + "/list.txt";
    std::string caption, ok;
    Export(*w, file, [&](TExpDlg& d) {
        caption = d.windowTitle().toStdString();
        ok = d.OkBtn->text().toStdString();
        d.rbAll->setChecked(true);
        d.cbType->setChecked(true);
        d.cbFileSize->setChecked(true);
        d.cbScanDate->setChecked(true);
        // The empty line and the leading spaces are there to show how the note's layout comes out
        // in the file.
        d.Memo1->setPlainText("Songs of the club\n\n  kept by Ann");
        d.OkBtn->click();
    });
    EXPECT_EQ(caption, "Set Export Options...");
    EXPECT_EQ(ok, "&Next");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Export List...");
    EXPECT_EQ(dialogs[0].filter, "Textfile|*.txt|Catalogs|*.cat|All Files|*.*");
    EXPECT_TRUE(dialogs[0].overwritePrompt);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(w->ExportPath, program.path().toStdString() + "/");
    EXPECT_EQ(WithoutToday(ReadFile(file).toStdString()), ReadFile(Golden("export-table.txt")).toStdString());
}

TEST_F(ExportCommands, DelimitedExportOfTheFileListMatchesItsGoldenFile)
{
    auto w = StartWithSongs();
    const std::string file = program.path().toStdString() + "/list.cat";
    Export(*w, file, [&](TExpDlg& d) {
        d.rbFileList->setChecked(true);
        d.Radio2->setChecked(true);
        d.Combo1->setCurrentIndex(0); // the double quote
        // Looked up by its text, so the test does not depend on where the comma stands in the
        // list.
        d.Combo2->setCurrentIndex(d.Combo2->findText(","));
        d.cbHeaders->setChecked(true);
        d.cbType->setChecked(true);
        d.OkBtn->click();
    });
    EXPECT_TRUE(boxes.empty());
    // Compared without WithoutToday, so this format must not carry the day of the export.
    EXPECT_EQ(ReadFile(file).toStdString(), ReadFile(Golden("export-delimited.txt")).toStdString());
    // The options stay for the next export and reach the settings file.
    EXPECT_FALSE(w->ExpOptions.Readable);
    EXPECT_EQ(w->ExpOptions.Delimiter, ",");
}

TEST_F(ExportCommands, CancelledOptionsOrFileDialogWriteNothing)
{
    auto w = StartWithSongs();
    const std::string file = program.path().toStdString() + "/list.txt";
    Export(*w, file, [](TExpDlg& d) { d.CancelBtn->click(); });
    // The options come first: cancelling them means that the file dialog is never shown.
    EXPECT_TRUE(dialogs.empty());
    // With no answer the file dialog counts as cancelled. Export() cannot be used for this case,
    // as it would set an answer again.
    dialogAnswer.reset();
    QTimer::singleShot(0, w.get(), [&] { w->Windows.Find<TExpDlg>()->OkBtn->click(); });
    w->miExport->trigger();
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
}

// A write that fails part of the way (here the file-size limit of the
// process, as a full disk would) gives the export error, and the file that
// was there before stays as it was.
TEST_F(ExportCommands, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    auto w = StartWithSongs();
    std::vector<Song> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back(SmallCatalogue()[std::size_t(i % 6)]);
    const std::string db = ProgramFile("many.dat");
    WriteDatabase(db, many);
    const std::string file = program.path().toStdString() + "/list.txt";
    test::WriteAll(file, "the old list\r\n");

    w->miSave->setEnabled(true);
    dialogAnswer = QString::fromStdString(db);
    w->Open1Click();
    // The long list is needed for the limit below: the output has to outgrow it, or the write
    // would simply succeed.
    ASSERT_EQ(w->Database.size(), 2000u);

    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the export can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, to 50000 bytes, because a process may raise that again up to
    // the hard limit. It is put back before the checks, so a failed one cannot leave later tests
    // with it.
    small.rlim_cur = 50000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Export(*w, file, [](TExpDlg& d) {
        d.rbAll->setChecked(true);
        d.OkBtn->click();
    });
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "A problem occured while writing to the output file.");
    EXPECT_EQ(boxes[0].caption, "Export Error");
    EXPECT_EQ(boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(ReadFile(file).toStdString(), "the old list\r\n");
    // No work file is left beside it.
    EXPECT_EQ(QDir(program.path()).entryList({"list.txt*"}, QDir::Files), QStringList{"list.txt"});
}

TEST_F(ExportCommands, AFileThatCannotBeCreatedIsReported)
{
    auto w = StartWithSongs();
    // The folder is missing, so the export fails at opening and gives another message than a write
    // that breaks off.
    Export(*w, program.path().toStdString() + "/no such folder/list.txt", [](TExpDlg& d) { d.OkBtn->click(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to open file to export.");
    EXPECT_EQ(boxes[0].caption, "File Error...");
}

TEST_F(ExportCommands, LogOptionsUseTheSameDialogWithoutTheChoiceOfRecords)
{
    auto w = StartWithSongs();
    bool scopeOff = false;
    std::string caption, ok;
    QTimer::singleShot(0, w.get(), [&] {
        TExpDlg& d = *w->Windows.Find<TExpDlg>();
        caption = d.windowTitle().toStdString();
        ok = d.OkBtn->text().toStdString();
        scopeOff = !d.rbAll->isEnabled() && !d.rbFileList->isEnabled();
        d.Radio2->setChecked(true);
        d.OkBtn->click();
    });
    w->miLogOptions->trigger();
    EXPECT_EQ(caption, "Set Logfile Options...");
    EXPECT_EQ(ok, "&OK");
    EXPECT_TRUE(scopeOff);
    // The two commands share the dialog but not the options: Radio2 changed the log's, and the
    // export's are still readable.
    EXPECT_FALSE(w->LogOptions.Readable);
    EXPECT_TRUE(w->ExpOptions.Readable);
    // The export enables the choice again.
    bool scopeOn = false;
    Export(*w, program.path().toStdString() + "/x.txt", [&](TExpDlg& d) {
        scopeOn = d.rbAll->isEnabled() && d.rbFileList->isEnabled();
        d.CancelBtn->click();
    });
    EXPECT_TRUE(scopeOn);
}

TEST_F(ExportCommands, ImportFromTheMenuGivesMatchedRecordsArtistAndTitle)
{
    auto w = StartWithSongs();
    const std::string list = program.path().toStdString() + "/list.txt";
    // The first line matches by file name alone, without its folder and in any case: CHER.MID
    // finds both cher.mid records. The second matches nothing and adds nothing.
    test::WriteAll(list, "C:\\MIDI\\CHER.MID\tCher Bono\tBelieve It\r\nnone.mid\tx\ty\r\n");
    dialogAnswer = QString::fromStdString(list);
    w->miImport->trigger();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Select file to import...");
    EXPECT_EQ(w->ImportPath, program.path().toStdString() + "/");
    // Needs no timer: this dialog is not modal, so the trigger returns with it open. The main
    // window's input is turned off instead, until the dialog is answered.
    TMatchDlg* dlg = w->Windows.Find<TMatchDlg>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(w->FormEnabled());
    dlg->BtnOK->click();
    EXPECT_TRUE(w->FormEnabled());
    EXPECT_EQ(w->SelKind(), 1);
    EXPECT_EQ(Names(w->Rows()), (std::vector<std::string>{"cher.mid", "cher.mid"}));
    EXPECT_EQ(w->Rows()[0]->Artist, "Cher Bono");
    EXPECT_TRUE(w->Rows()[0]->Flags & mfUserTitle);

    // Find from List finds and changes nothing.
    test::WriteAll(list, "abba.mid\tnew\tnew\r\n");
    // Uses the same file answer and the same dialog object as the import, now under another title,
    // so dlg is still good.
    w->miFindFromList->trigger();
    EXPECT_EQ(dlg->windowTitle(), "Find files from list...");
    dlg->BtnOK->click();
    EXPECT_EQ(Names(w->Rows()), (std::vector<std::string>{"abba.mid", "abba.mid"}));
    EXPECT_EQ(w->Rows()[0]->Artist, "ABBA");
    EXPECT_TRUE(w->FormEnabled());
}

TEST_F(ExportCommands, DuplicatesFromTheMenuShowTheGroupsWithTheCopiesSelected)
{
    auto w = StartWithSongs();
    QTimer::singleShot(0, w.get(), [&] {
        TDupDlg& d = *w->Windows.Find<TDupDlg>();
        d.cbBase->setCurrentIndex(0);
        d.btnOk->click();
    });
    w->miFindDuplicates->trigger();
    EXPECT_EQ(w->SelKind(), 1);
    ASSERT_EQ(w->Rows().size(), 12u);
    EXPECT_EQ(w->Rows()[0]->Name, "abba.mid");
    EXPECT_EQ(w->Rows()[1]->Name, "abba.mid");
    // Every second row (the copy) is selected.
    EXPECT_EQ(w->SelectedRows(), (std::vector<int>{1, 3, 5, 7, 9, 11}));
    EXPECT_TRUE(w->FormEnabled());
}

// The search and the list run turn the window's input off for a while; the
// file list keeps the keyboard focus through it. Were it to lose it, the
// window would hand it to the artist edit, and the next click on the list
// would ask to blank the artist of the selected copies.
TEST_F(ExportCommands, TheFileListKeepsTheFocusThroughTheDuplicatesAndTheListRun)
{
    auto w = StartWithSongs();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->FileList->setFocus(Qt::MouseFocusReason);
    QTimer::singleShot(0, w.get(), [&] { w->Windows.Find<TDupDlg>()->btnOk->click(); });
    w->miFindDuplicates->trigger();
    ASSERT_FALSE(w->SelectedRows().empty());
    EXPECT_EQ(w->focusWidget(), w->FileList);

    const std::string list = program.path().toStdString() + "/list.txt";
    test::WriteAll(list, "cher.mid\tCher\tBelieve\r\n");
    dialogAnswer = QString::fromStdString(list);
    w->miFindFromList->trigger();
    w->Windows.Find<TMatchDlg>()->BtnOK->click();
    EXPECT_EQ(w->focusWidget(), w->FileList);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace tcr::test
