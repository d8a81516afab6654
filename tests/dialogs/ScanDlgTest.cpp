// The scan window and the folder chooser, with a host over a plain list of
// records: counts and captions, the missing-files question, the result
// buttons, Cancel, a folder that cannot be entered, and the chooser's
// folder field, places and options.
#include "catalogue/MyStringList.h"
#include "controls/AniSymbl.h"
#include "dialogs/Scan.h"
#include "dialogs/browse.h"
#include "platform/core/MessageBox.h"
#include "tests/support/SmfWriter.h"
#include "tests/support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFileSystemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

using namespace tcr;
using tcr::test::TempDir;

namespace {

// Runs real scans over small song trees in a temporary folder, then tries the folder chooser on
// its own. Song builds the bytes of a one-track file whose track name becomes the title. The scan
// host points at the fixture's database and string lists, so tests read the results straight from
// there. Callbacks record what was sent to the file list and when the main window was switched.
// Modal dialogs and running walks are steered by timers queued before Execute, and message boxes
// are answered by a handler.
smf::Bytes Song(const std::string& trackName)
{
    smf::File f;
    f.format = 0;
    f.tracks.push_back(smf::Track().Meta(0, 0x03, trackName).NoteOn(0, 0, 60, 100).NoteOff(960, 0, 60).End());
    return f.Build();
}

// The fixture owns everything that the scan fills. A dialog is a local of its test, so it is gone
// before these lists are.
class ScanDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary folder may be reached through a symbolic link; resolving it first keeps
        // record paths equal to those the scan finds.
        root = std::filesystem::canonical(dir.path()).string();
        previousBox = SetMessageBoxHandler([this](const MessageBoxCall& c) {
            boxes.push_back(c);
            // Read when the box appears, so a test can change the answer between two scans.
            return answer;
        });
    }
    // Without this the handler would go on pointing at a destroyed fixture.
    void TearDown() override { SetMessageBoxHandler(previousBox); }

    void Write(const std::string& rel, const smf::Bytes& bytes)
    {
        // Makes the folders above the file first, since writing to "sub/b.kar" needs "sub" to
        // exist.
        std::filesystem::create_directories(std::filesystem::path(root + "/" + rel).parent_path());
        smf::WriteFile(root + "/" + rel, bytes);
    }
    TScanHost Host()
    {
        TScanHost h;
        // The host takes addresses, so a record made after the dialog was built is still seen by
        // the next scan.
        h.Database = &db;
        h.Artists = &artists;
        h.Makers = &makers;
        h.Directories = &folders;
        h.UseTitle = [] { return true; };
        h.ShowInFileList = [this](const std::vector<TMidiFile*>& r) { shown.push_back(r); };
        h.EnableMainWindow = [this](bool on) { mainEnabled.push_back(on); };
        h.ReadAheadThreads = 2;
        return h;
    }
    TMidiFile* Record(const std::string& folder, const std::string& name)
    {
        db.push_back(std::make_unique<TMidiFile>());
        // Init gives the fields their starting values, so it has to come before the path and name
        // are set.
        db.back()->Init();
        db.back()->Path = folder;
        db.back()->Name = name;
        return db.back().get();
    }

    TempDir dir;
    std::string root;
    TMidiFileList db;
    TMyStringList artists, makers, folders;
    std::vector<std::vector<TMidiFile*>> shown;
    std::vector<bool> mainEnabled;
    std::vector<MessageBoxCall> boxes;
    // The default is No: a scan with missing files then leaves its window open.
    int answer = IDNO;
    MessageBoxHandler previousBox;
};

TEST_F(ScanDlgTest, CountsCaptionsAndResultButtonsAfterAWalk)
{
    Write("a.mid", Song("First"));
    Write("sub/b.kar", Song("Second"));
    Write("bad.mid", {'j', 'u', 'n', 'k'});
    // Already in the catalogue under the same folder and name, so the scan has to count this file
    // as a duplicate.
    Record(root, "a.mid");
    TScanDlg dlg(Host());
    dlg.Execute(root, true, false, false);

    EXPECT_EQ(dlg.windowTitle(), "Finished...");
    EXPECT_TRUE(dlg.isVisible());
    // The corrupt file is added as well as counted as faulty, so b.kar and bad.mid make two.
    EXPECT_EQ(dlg.EAdd->text(), "2");
    EXPECT_EQ(dlg.EDup->text(), "1");
    EXPECT_EQ(dlg.EFault->text(), "1");
    EXPECT_EQ(dlg.Label4->text(), "Midifiles Skipped:");
    EXPECT_EQ(dlg.BtnClose->text(), "Close");
    EXPECT_TRUE(dlg.Button1->isEnabled() && dlg.Button2->isEnabled() && dlg.Button3->isEnabled());
    EXPECT_FALSE(dlg.Anim->Playing());
    EXPECT_TRUE(boxes.empty()); // nothing missing
    // The one earlier record plus two new ones; a.mid has not been entered twice.
    ASSERT_EQ(db.size(), 3u);
    EXPECT_EQ(db[0]->Name, "b.kar"); // found last: first in the catalogue
    EXPECT_EQ(db[0]->Title, "Second");
    EXPECT_EQ(db[1]->Name, "bad.mid");
    EXPECT_EQ(folders.Count(), 2);
    // Execute has returned, but the main window is given back only when the scan window closes.
    EXPECT_EQ(mainEnabled, (std::vector<bool>{false})); // stays off while the window is open

    dlg.Button3->click(); // the corrupt ones
    EXPECT_FALSE(dlg.isVisible());
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].size(), 1u);
    // The button hands over the very records of the catalogue, and the reader's error is found in
    // the comment.
    EXPECT_EQ(shown[0][0]->Name, "bad.mid");
    EXPECT_EQ(shown[0][0]->Comment, "Corrupt: Midi Header ID");
    // Closing through a result button must switch the main window on again, just once.
    EXPECT_EQ(mainEnabled, (std::vector<bool>{false, true}));
}

TEST_F(ScanDlgTest, OverwriteModeNamesItsCountAndButton)
{
    Write("a.mid", Song("Again"));
    Record(root, "a.mid");
    TScanDlg dlg(Host());
    // The last argument turns on overwriting: the record that Record made without a title takes
    // "Again" from the file.
    dlg.Execute(root, true, false, true);
    EXPECT_EQ(dlg.Label4->text(), "Midifiles Overwritten:");
    EXPECT_EQ(dlg.Button2->text(), "&Overwritten");
    // Nothing new was added, so the button for the added files has nothing to show.
    EXPECT_FALSE(dlg.Button1->isEnabled());
    EXPECT_EQ(db[0]->Title, "Again");
    // The next scan without overwrite names them skipped again.
    dlg.Execute(root, true, false, false);
    EXPECT_EQ(dlg.Label4->text(), "Midifiles Skipped:");
    EXPECT_EQ(dlg.Button2->text(), "&Skipped");
}

TEST_F(ScanDlgTest, MissingFilesAreOfferedAndYesShowsThem)
{
    Write("here.mid", Song("Here"));
    Record(root, "gone1.mid");
    Record(root, "gone2.mid");
    // This file does not exist either, but its folder is not part of the scan, so it must not be
    // counted as missing.
    Record("/elsewhere", "other.mid");
    TScanDlg dlg(Host());
    dlg.Execute(root, true, false, false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Files Missing...");
    EXPECT_EQ(boxes[0].flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    // The number in the text is 2: gone1.mid and gone2.mid, without the record from the other
    // folder.
    EXPECT_EQ(boxes[0].text,
              "During the scan, 2 midifiles appeared to be no longer in the expected directory.\r\r"
              "Do you want to display those files in the FileList? \rFrom there you can decide whether "
              "you want to remove them.");
    EXPECT_TRUE(shown.empty()); // No
    EXPECT_TRUE(dlg.isVisible());

    answer = IDYES;
    // The missing records were not removed by answering No, so the same question comes again and
    // is now answered with Yes.
    dlg.Execute(root, true, false, false);
    EXPECT_FALSE(dlg.isVisible());
    ASSERT_EQ(shown.size(), 1u);
    // The two missing records arrive in one call and in catalogue order.
    ASSERT_EQ(shown[0].size(), 2u);
    EXPECT_EQ(shown[0][0]->Name, "gone1.mid");
}

TEST_F(ScanDlgTest, CancelDuringTheWalkStopsAtTheNextFolder)
{
    // Three folders of thirty songs make 90 files, enough to tell a stop after one folder from a
    // full scan.
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 30; ++i)
            Write("f" + std::to_string(f) + "/s" + std::to_string(i) + ".mid", Song("S"));
    TScanHost host = Host();
    // No threads read ahead here, so the walk does the reading itself.
    host.ReadAheadThreads = 0;
    TScanDlg dlg(std::move(host));
    bool pressed = false;
    // Pressed as soon as the walk lets events through.
    QTimer::singleShot(0, &dlg, [&] {
        // The same button serves for both: its caption is "Cancel" during the walk and "Close"
        // afterwards. The caption is noted before the click can change it.
        pressed = dlg.BtnClose->text() == "Cancel";
        dlg.BtnClose->click();
    });
    // An abort leaves Execute as an exception, so a caller has to be ready for EAbort.
    EXPECT_THROW(dlg.Execute(root, true, false, false), EAbort);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(dlg.windowTitle(), "Scan Aborted...");
    EXPECT_EQ(dlg.BtnClose->text(), "Close");
    EXPECT_TRUE(boxes.empty()); // no missing-files question
    // Cancel takes effect between folders, so the 30 songs of the one begun are kept and the other
    // 60 are never entered.
    EXPECT_EQ(db.size(), 30u); // the first folder, whole
    EXPECT_EQ(folders.Count(), 1);
}

TEST_F(ScanDlgTest, AFolderThatCannotBeEnteredIsReportedAndEndsTheScanQuietly)
{
    TScanDlg dlg(Host());
    // Unlike Cancel, a folder that cannot be entered is reported in a box and Execute returns
    // normally.
    EXPECT_NO_THROW(dlg.Execute(root + "/none", true, false, false));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to open specified directory");
    EXPECT_EQ(boxes[0].caption, "IOError");
    EXPECT_EQ(boxes[0].flags, unsigned(MB_OK));
    // The title stays as it was at the start because the walk never reached its end, yet the
    // button must read "Close" again.
    EXPECT_EQ(dlg.windowTitle(), "Scanning...");
    EXPECT_EQ(dlg.EAdd->text(), "0");
    EXPECT_EQ(dlg.BtnClose->text(), "Close");
}

// The folder the chooser starts in is in view once the tree has loaded
// and sorted the folders above it, which it does after the dialog is up.
TEST(BrowseDlg, TheStartFolderIsInViewOnceTheTreeHasLoaded)
{
    TempDir dir;
    const std::string root = std::filesystem::canonical(dir.path()).string();
    for (int i = 0; i < 80; ++i)
        std::filesystem::create_directories(root + "/a" + std::to_string(100 + i) + "/x");
    std::filesystem::create_directories(root + "/m/deep/target");
    for (int i = 0; i < 40; ++i)
        std::filesystem::create_directories(root + "/m/deep/b" + std::to_string(100 + i));
    TBrowseDlg dlg;
    dlg.Directory = root + "/m/deep/target";
    dlg.show();
    auto inView = [&] {
        const QModelIndex current = dlg.lbDirectory->currentIndex();
        return current.isValid() && dlg.lbDirectory->viewport()->rect().contains(
                                        dlg.lbDirectory->visualRect(current).center());
    };
    // Let the model read and sort every folder on the way.
    for (int i = 0; i < 40; ++i)
        QTest::qWait(25);
    EXPECT_EQ(dlg.Folder(), QString::fromStdString(root + "/m/deep/target"));
    EXPECT_TRUE(inView());
    dlg.hide();
}

// The folder tree is read anew at each showing, and nothing of it is kept
// while the chooser is hidden: a model left behind would watch the folders
// it read and read them again at every change, all day.
TEST(BrowseDlg, TheTreeIsReadAtEachShowingAndKeptByNoOneWhileHidden)
{
    TempDir dir;
    const std::string root = std::filesystem::canonical(dir.path()).string();
    std::filesystem::create_directories(root + "/Music");
    TBrowseDlg dlg;
    auto models = [&] { return dlg.findChildren<QFileSystemModel*>().size(); };
    auto childFolders = [&] {
        QStringList names;
        const QModelIndex current = dlg.lbDirectory->currentIndex();
        for (int r = 0; r < dlg.lbDirectory->model()->rowCount(current); ++r)
            names << dlg.lbDirectory->model()->index(r, 0, current).data().toString();
        names.sort();
        return names;
    };
    dlg.Directory = root;
    dlg.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return childFolders() == QStringList{"Music"}; }))
        << childFolders().join(",").toStdString();
    EXPECT_EQ(models(), 1);
    dlg.hide();
    EXPECT_EQ(models(), 0);

    std::filesystem::create_directories(root + "/Jazz");
    dlg.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return childFolders() == QStringList{"Jazz", "Music"}; }))
        << childFolders().join(",").toStdString();
    EXPECT_EQ(models(), 1);
    EXPECT_EQ(dlg.Folder(), QString::fromStdString(root));
    dlg.hide();
}

// The chooser needs no host, so this test stands outside the fixture and reuses one dialog for
// each case. That matters: the last chosen folder and the options carry over from one Execute to
// the next.
TEST(BrowseDlg, FolderFieldPlacesAndOptions)
{
    std::vector<MessageBoxCall> boxes;
    MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxCall& c) {
        boxes.push_back(c);
        return IDOK;
    });
    TempDir dir;
    const std::string root = std::filesystem::canonical(dir.path()).string();
    std::filesystem::create_directories(root + "/Music/Pop");
    TBrowseDlg dlg;
    EXPECT_TRUE(TBrowseDlg::Places().contains("/"));
    EXPECT_TRUE(TBrowseDlg::Places().contains(QDir::homePath()));

    // Without the scan's options; Cancel still gives the folder back.
    dlg.Directory = root + "/Music";
    // Starts as true, so the check fails if the timer never ran.
    bool optionsShown = true;
    QTimer::singleShot(0, &dlg, [&] {
        optionsShown = dlg.cbSubs->isVisible();
        dlg.BtnCancel->click();
    });
    EXPECT_EQ(dlg.Execute(), TBrowseDlg::mrCancel);
    EXPECT_FALSE(optionsShown);
    // Directory is both input and output; after Cancel it holds what the caller put in.
    EXPECT_EQ(dlg.Directory, root + "/Music");

    // A folder typed (or pasted) into the field is the one chosen.
    dlg.ScanMode = true;
    QTimer::singleShot(0, &dlg, [&] {
        // In scan mode the options appear, and the one for subfolders is ticked from the start.
        optionsShown = dlg.cbSubs->isVisible() && dlg.cbSubs->isChecked();
        dlg.cbQuick->setChecked(true);
        // The slash at the end is typed on purpose; the chosen folder comes back without it.
        dlg.edPath->setText(QString::fromStdString(root + "/Music/Pop/"));
        dlg.BtnOk->click();
    });
    EXPECT_EQ(dlg.Execute(), TBrowseDlg::mrOk);
    EXPECT_TRUE(optionsShown);
    EXPECT_EQ(dlg.Directory, root + "/Music/Pop");

    // A folder to start from that is not there: the warning, and the last
    // folder stays.
    dlg.Directory = root + "/Nowhere";
    QTimer::singleShot(0, &dlg, [&] { dlg.BtnOk->click(); });
    EXPECT_EQ(dlg.Execute(), TBrowseDlg::mrOk);
    // The bad start folder is replaced by the one chosen last time, and OK then returns that
    // folder.
    EXPECT_EQ(dlg.Directory, root + "/Music/Pop");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "File Warning...");
    EXPECT_EQ(boxes[0].text, "The directory you specified is inaccessible, the default will be used.");
    // Ticked two showings ago in the same dialog.
    EXPECT_TRUE(dlg.cbQuick->isChecked()); // the options keep their state

    // Typed texts: refused ones name the path and keep the dialog open with
    // the text there to mend; "~" is the home folder; a relative path lies
    // below the folder shown.
    smf::WriteFile(root + "/Music/song.mid", smf::Bytes{'M'});
    // Each case fills either chosen or refusal; an empty refusal means that the text should be
    // accepted.
    const struct {
        std::string start, typed, chosen, refusal;
    } cases[] = {
        {root + "/Music", root + "/Typed/Wrong", "", "The folder " + root + "/Typed/Wrong does not exist."},
        {root + "/Music", root + "/Music/song.mid", "", root + "/Music/song.mid is not a folder."},
        {root + "/Music", "Pop", root + "/Music/Pop", ""},
        {root + "/Music", "~", QDir::homePath().toStdString(), ""},
    };
    for (const auto& c : cases) {
        boxes.clear();
        dlg.Directory = c.start;
        bool stayed = false;
        QString kept;
        QTimer::singleShot(0, &dlg, [&] {
            dlg.edPath->setText(QString::fromStdString(c.typed));
            dlg.BtnOk->click();
            // A refusal leaves the dialog visible straight after the click, while an accepted
            // folder has closed it.
            stayed = dlg.isVisible();
            kept = dlg.edPath->text();
            // A refused dialog is still in its event loop and would block Execute for good if it
            // were not cancelled here.
            if (stayed)
                dlg.BtnCancel->click();
        });
        dlg.Execute();
        if (c.refusal.empty()) {
            EXPECT_FALSE(stayed) << c.typed;
            // "Pop" was typed with Music shown, so it resolves to the Pop folder below it, not to
            // one below the working directory.
            EXPECT_EQ(dlg.Directory, c.chosen) << c.typed;
            EXPECT_TRUE(boxes.empty()) << c.typed;
        } else {
            EXPECT_TRUE(stayed) << c.typed;
            EXPECT_EQ(kept.toStdString(), c.typed);
            // Cancelling after a refusal gives back the start folder; the refused text does not
            // leak into the result.
            EXPECT_EQ(dlg.Directory, c.start);
            ASSERT_EQ(boxes.size(), 1u) << c.typed;
            EXPECT_EQ(boxes[0].text, c.refusal);
        }
    }
    // The handler holds a reference to the local list of boxes, so it must go before that list
    // does.
    SetMessageBoxHandler(previous);
}

} // namespace
