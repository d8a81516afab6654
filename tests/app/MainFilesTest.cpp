// The file list's file commands in the main window: copy and move from the
// history menus with the replace question and the progress window, the
// histories' menus, the folder drop on the selector list, delete to the
// trash, explore, the external sequencer, zip, and files dropped from the
// desktop inside and outside the player panel.
#include "tests/app/AppFixture.h"
#include "tests/support/SmfWriter.h"
#include "tests/support/TempDir.h"

#include "app/Browser.h"
#include "app/FileListModel.h"
#include "controls/dragpan.h"
#include "dialogs/browse.h"
#include "dialogs/confirm.h"
#include "dialogs/copymove.h"
#include "midi/Midiplay.h"
#include "platform/core/Paths.h"
#include "platform/qt/QtShell.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <sys/stat.h>
#include <zip.h>

namespace tcr::test {
namespace {

// A small real song, so the song reader takes it.
std::string SongBytes(int note)
{
    // One track with one note, 96 ticks long. The note number follows the argument, so files built
    // from different letters differ in content: 'a' is 97 and gives note 97, 'b' gives 98. The
    // modulo keeps larger values in the MIDI range 0 to 127.
    smf::File f;
    f.format = 0;
    smf::Track t;
    t.Tempo(0, 500000).NoteOn(0, 0, note % 128, 100).NoteOff(96, 0, note % 128).End();
    f.tracks.push_back(t);
    const smf::Bytes b = f.Build();
    return std::string(b.begin(), b.end());
}

// Starts the main window on a catalogue of three real songs in one temporary folder and gives the
// tests an empty second folder as destination. The helpers select rows by file name, answer the
// replace question while a command is still running, and look up records. The tests change the
// window's state directly, so each one gets a fresh window and fresh folders.
class MainFiles : public AppTest {
protected:
    TempDir songs, target;
    std::unique_ptr<TMainTunecrate> w;
    std::vector<std::string> replaceAnswers; // the buttons to press in the replace question, in turn
    std::vector<std::string> progressCaptions; // of the copy/move window while it ran

    void SetUp() override
    {
        AppTest::SetUp();
        // The first letter seeds the content, so a copy can be told from its neighbours by
        // comparing bytes.
        for (const char* n : {"a.mid", "b.mid", "c.kar"})
            WriteAll(songs / n, SongBytes(n[0]));
        const std::string dir = songs.path();
        WriteDatabase(ProgramFile("files.dat"), {{dir.c_str(), "a.mid", "Artist A", "Song A", "", "", 10, 60, 0},
                                                 {dir.c_str(), "b.mid", "Artist B", "Song B", "", "", 10, 60, 0},
                                                 {dir.c_str(), "c.kar", "Artist C", "Song C", "", "", 10, 60, 0}});
        w = Start({QString::fromStdString(ProgramFile("files.dat"))});
        boxes.clear(); // the start-up's own
    }
    void TearDown() override
    {
        // Must be set before close(), which is when the window decides how to quit.
        w->QuitNoSave = true;
        w->close();
        // The window goes before the base fixture is torn down, and while the temporary folders,
        // which are members, still exist.
        w.reset();
        AppTest::TearDown();
    }

    // Selects the rows of these files, the first one current.
    void Select(const std::vector<std::string>& names)
    {
        // Names without a row are skipped silently, so a misspelt name leaves the selection
        // smaller or empty. The outer loop runs over the rows, so "first" means first in the list
        // and not first in the names argument.
        QItemSelectionModel* sel = w->FileList->selectionModel();
        sel->clearSelection();
        bool first = true;
        for (int r = 0; r < int(w->Rows().size()); ++r)
            for (const std::string& n : names)
                if (w->Rows()[r]->Name == n) {
                    const QModelIndex i = w->FileModel->index(r, 0);
                    // No Clear flag here, so the rows add up over the loop; the old selection was
                    // removed once above.
                    sel->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                    // NoUpdate moves the current index without touching the selection built so
                    // far.
                    if (first)
                        sel->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
                    first = false;
                }
    }
    // Presses the named buttons of the replace question as it comes up.
    void AnswerReplaceQuestions()
    {
        // The command under test blocks in the question's own event loop, so the answer has to
        // come from a timer that was started beforehand. The window owns the timer, which
        // therefore keeps polling until the window is destroyed.
        QTimer* t = new QTimer(w.get());
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, t, [this] {
            // Ticks without a replace question in front do nothing, and other modal windows are
            // left alone.
            if (auto* d = qobject_cast<TConfirmDlg*>(QApplication::activeModalWidget())) {
                // The caption is taken once per question, not per file: a run of three files with
                // two questions records two captions.
                if (auto* p = w->Windows.Find<TCopyMoveDlg>(); p && p->isVisible())
                    progressCaptions.push_back(p->windowTitle().toStdString());
                // With the answers used up the question is cancelled, so an unexpected one cannot
                // leave the test hanging. A copy is taken because the entry is erased before the
                // button is chosen.
                const std::string b = replaceAnswers.empty() ? "Cancel" : replaceAnswers.front();
                if (!replaceAnswers.empty())
                    replaceAnswers.erase(replaceAnswers.begin());
                (b == "Yes" ? d->BtnYes : b == "All" ? d->BtnAll : b == "No" ? d->BtnNo : d->BtnCancel)->click();
            }
        });
        t->start();
    }
    // The first two actions are fixed, the second being the separator, so history entry 0 is
    // action 2.
    QAction* HistoryItem(QMenu* menu, int i) { return menu->actions()[i + 2]; }
    // Compares the name only, not the folder, and returns the first match or null. The database
    // keeps ownership, so the pointer lasts only as long as the record does.
    TMidiFile* Record(const std::string& name)
    {
        for (const auto& r : w->Database)
            if (r->Name == name)
                return r.get();
        return nullptr;
    }
};

TEST_F(MainFiles, CopyFromTheHistoryMenuAsksPerFileLogsAndEnablesTheWindowAgain)
{
    // Adding to a history does not update the menu in these tests; the refresh must follow before
    // an entry is triggered.
    w->CopyHistory.Add(target.path());
    w->RefreshHistoryMenu(w->CopyHistory);
    // Only these two exist at the destination, so a.mid is copied without a question, "No" falls
    // to b.mid and "Yes" to c.kar.
    WriteAll(target / "b.mid", "old");
    WriteAll(target / "c.kar", "old");
    Select({"a.mid", "b.mid", "c.kar"});
    replaceAnswers = {"No", "Yes"};
    AnswerReplaceQuestions();

    HistoryItem(w->miCopyTo, 0)->trigger();
    EXPECT_EQ(progressCaptions, (std::vector<std::string>{"Copying...", "Copying..."}));
    EXPECT_EQ(ReadAll(target / "a.mid"), ReadAll(songs / "a.mid"));
    EXPECT_EQ(ReadAll(target / "b.mid"), "old");
    EXPECT_EQ(ReadAll(target / "c.kar"), ReadAll(songs / "c.kar"));
    const std::string log = ReadAll(target / "midilog.txt");
    // The bar before and the space after the name make sure the whole name is matched. The skipped
    // b.mid must not be logged.
    EXPECT_NE(log.find("|a.mid "), std::string::npos);
    EXPECT_EQ(log.find("|b.mid "), std::string::npos);
    EXPECT_NE(log.find("|c.kar "), std::string::npos);
    EXPECT_TRUE(w->FormEnabled());
    // The window is only hidden after the run; it can still be found and is dereferenced here.
    EXPECT_FALSE(w->Windows.Find<TCopyMoveDlg>()->isVisible());
    EXPECT_EQ(w->CopyHistory.Text(), target.path() + "\r\n"); // a pick does not reorder
}

TEST_F(MainFiles, TheFileListHasTheKeyboardFocusAgainAfterARun)
{
    // The run starts while the folder dialog, just closed, still holds the
    // application's focus; the info bar's Artist edit must not get it after
    // the run (leaving it would then offer to change the selected songs).
    QApplication::setActiveWindow(w.get());
    w->FileList->setFocus();
    ASSERT_EQ(w->focusWidget(), w->FileList);
    w->CopyHistory.Add(target.path());
    w->RefreshHistoryMenu(w->CopyHistory);
    Select({"a.mid", "b.mid"});
    // Stands in for the folder dialog: it is shown, made active and given a focused edit, then
    // hidden just before the command runs.
    QDialog closed;
    auto* edit = new QLineEdit(&closed);
    closed.show();
    QApplication::setActiveWindow(&closed);
    edit->setFocus();
    closed.hide();
    HistoryItem(w->miCopyTo, 0)->trigger();
    // Activating the main window again hands the application focus to its remembered focus widget,
    // which is what the next checks look at.
    QApplication::setActiveWindow(w.get());
    EXPECT_TRUE(tcr::FileExists(target / "b.mid"));
    EXPECT_EQ(w->focusWidget(), w->FileList);
    EXPECT_NE(QApplication::focusWidget(), w->EArtist);
}

TEST_F(MainFiles, HistoryMenusShowTheirEntriesAndTheBrowseCommandPutsItsChoiceFirst)
{
    EXPECT_FALSE(w->miCopyTo->actions()[1]->isVisible()); // the separator of an empty history
    EXPECT_FALSE(HistoryItem(w->miCopyTo, 0)->isVisible());
    w->ZipHistory.Add("/archives/Songs & More.zip");
    w->RefreshHistoryMenu(w->ZipHistory);
    // The entry shows the last part of the path only. The ampersand is doubled because Qt would
    // take a single one as the mark of a shortcut letter.
    EXPECT_EQ(HistoryItem(w->miAddToZip, 0)->text(), "1. Songs && More.zip");
    EXPECT_TRUE(w->miAddToZip->actions()[1]->isVisible());

    // Entries are appended by Add, so "/m/first" stays in front and is where the dialog is
    // expected to start.
    w->CopyHistory.Add("/m/first");
    w->CopyHistory.Add(target.path());
    Select({"a.mid", "b.mid"});
    std::string startedAt;
    // Queued before the command, because the command blocks in the dialog and the lambda runs in
    // that dialog's event loop. A failing ASSERT in here leaves the lambda only, not the test.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TBrowseDlg*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dlg);
        startedAt = dlg->Directory;
        dlg->edPath->setText(QString::fromStdString(target.path() + "/"));
        dlg->BtnOk->click();
    });
    w->miCopyBrowseClick();
    EXPECT_EQ(startedAt, "/m/first");
    // The chosen folder was second and moves to the front without being listed twice, and the
    // slash typed at its end is gone.
    EXPECT_EQ(w->CopyHistory.Text(), target.path() + "\r\n/m/first\r\n");
    EXPECT_EQ(HistoryItem(w->miCopyTo, 0)->text().toStdString(), "1. " + target.path());
    EXPECT_TRUE(tcr::FileExists(target / "b.mid"));

    // One file under another extension is refused.
    Select({"a.mid"});
    // With a single file selected the command takes a file name, which the fixture's prepared
    // answer supplies.
    dialogAnswer = QString::fromStdString(target / "a.txt");
    w->miCopyBrowseClick();
    EXPECT_TRUE(SawBox("Invalid Entry..."));
    EXPECT_FALSE(tcr::FileExists(target / "a.txt"));
}

TEST_F(MainFiles, MovedRowsLeaveTheFolderSelectorAndTheirRecordsFollow)
{
    // Setting the widgets is followed by calling their handlers directly: first the kind of
    // selector, then the row, then the click that fills the file list.
    w->SelCombo->setCurrentIndex(skDirectories);
    w->SelComboChange(nullptr);
    w->SelList->setCurrentRow(0);
    w->SelList->currentItem()->setSelected(true);
    w->SelListClick();
    // The three records share one folder, so the first selector entry has to show them all before
    // the move.
    ASSERT_EQ(w->Rows().size(), 3u);
    Select({"a.mid", "c.kar"});
    w->SelListDragDrop(target.path());
    ASSERT_TRUE(SawBox("Confirm..."));
    EXPECT_EQ(boxes.back().text, "Are you sure you want to move these 2 midifiles to " + target.path() + "?");
    // The list still shows the old folder, so the two moved records no longer belong in it.
    EXPECT_EQ(Names(w->Rows()), std::vector<std::string>{"b.mid"});
    EXPECT_EQ(Record("a.mid")->Path, target.path());
    EXPECT_EQ(Record("b.mid")->Path, songs.path());
    EXPECT_TRUE(tcr::FileExists(target / "c.kar"));
    EXPECT_FALSE(tcr::FileExists(songs / "c.kar"));
    EXPECT_NE(w->Directories.IndexOf(target.path()), -1);
    // Unlike the copy from the history menu, this move writes no log at the destination.
    EXPECT_FALSE(tcr::FileExists(target / "midilog.txt"));
}

TEST_F(MainFiles, TheStatusLineForgetsTheRowsThatMovedAway)
{
    w->SelCombo->setCurrentIndex(skDirectories);
    w->SelComboChange(nullptr);
    w->SelList->setCurrentRow(0);
    w->SelList->currentItem()->setSelected(true);
    w->SelListClick();
    w->MoveHistory.Add(target.path());
    w->RefreshHistoryMenu(w->MoveHistory);
    // The second pass works on the two rows the first one left, so both forms of the status line
    // are covered: the file name for one row, "2 Files" for two.
    for (const std::vector<std::string>& names : {std::vector<std::string>{"a.mid"}, {"b.mid", "c.kar"}}) {
        Select(names);
        w->UpdateStatus();
        ASSERT_NE(w->StatusText.find(names.size() == 1 ? "a.mid" : "2 Files"), std::string::npos) << w->StatusText;
        HistoryItem(w->miMoveTo, 0)->trigger();
        EXPECT_TRUE(tcr::FileExists(target / names.front()));
        EXPECT_TRUE(w->SelectedRows().empty());
        EXPECT_NE(w->StatusText.find("0 Files"), std::string::npos) << w->StatusText;
        // With nothing selected there is no song for the Artist edit to change, so it must be
        // disabled.
        EXPECT_FALSE(w->EArtist->isEnabled());
    }
}

TEST_F(MainFiles, DeleteFileSendsTheFileToTheTrashAndDropsItsRecord)
{
    // The desktop trash lives under XDG_DATA_HOME, so pointing it at a temporary folder keeps the
    // test out of the user's real trash.
    TempDir data;
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.path()));
    Select({"b.mid"});
    w->miDeleteFile->trigger();
    // Restored before the first ASSERT, which would otherwise leave the function with the variable
    // still changed.
    qputenv("XDG_DATA_HOME", old);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, "Are you sure you want to send b.mid to the Trash?");
    EXPECT_FALSE(tcr::FileExists(songs / "b.mid"));
    EXPECT_TRUE(tcr::FileExists(data / "Trash/files/b.mid"));
    // The trash keeps two entries per file, the file itself and an info file of the same name.
    EXPECT_TRUE(tcr::FileExists(data / "Trash/info/b.mid.trashinfo"));
    EXPECT_EQ(Record("b.mid"), nullptr);
    EXPECT_EQ(Names(w->Rows()), (std::vector<std::string>{"a.mid", "c.kar"}));
}

TEST_F(MainFiles, OneFileCommandsTakeTheSelectedRowNotAnUnselectedCurrentOne)
{
    // A Ctrl+click has unselected the current row b.mid; a.mid is the one
    // selected row, which the status line names.
    Select({"a.mid"});
    QItemSelectionModel* sel = w->FileList->selectionModel();
    // NoUpdate makes b.mid current while a.mid stays the only selected row, so the two differ as
    // after a Ctrl+click.
    for (int r = 0; r < int(w->Rows().size()); ++r)
        if (w->Rows()[r]->Name == "b.mid")
            sel->setCurrentIndex(w->FileModel->index(r, 0), QItemSelectionModel::NoUpdate);
    ASSERT_EQ(w->SelectedRecords().size(), 1u);
    std::vector<QStringList> started;
    // The handler records the arguments instead of starting a program. It holds a reference to the
    // local list, so the handlers are reset right after the command.
    SetShellHandlers({{},
                      [&](const QString&, const QStringList& a) {
                          started.push_back(a);
                          return true;
                      },
                      {}});
    w->SeqExe = "/opt/seq/run";
    w->miExtSeq->trigger();
    SetShellHandlers({});
    EXPECT_EQ(started, std::vector<QStringList>{QStringList{QString::fromStdString(songs / "a.mid")}});

    TempDir data;
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.path()));
    // Cleared so that the first box is the delete question.
    boxes.clear();
    w->miDeleteFile->trigger();
    qputenv("XDG_DATA_HOME", old);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, "Are you sure you want to send a.mid to the Trash?");
    EXPECT_FALSE(tcr::FileExists(songs / "a.mid"));
    EXPECT_TRUE(tcr::FileExists(songs / "b.mid"));
}

TEST_F(MainFiles, TheStatusLineShowsAFileNameThatLooksLikeMarkupAsItIs)
{
    WriteAll(songs / "<b>odd.mid", SongBytes(9));
    // The rows refer to the same records as the database, so the new name can be selected at once.
    Record("a.mid")->Name = "<b>odd.mid";
    Select({"<b>odd.mid"});
    w->UpdateStatus();
    EXPECT_NE(w->pnlHint->text().indexOf("<b>odd.mid"), -1);
    EXPECT_EQ(w->pnlHint->textFormat(), Qt::PlainText);
}

TEST_F(MainFiles, ExploreOpensTheFolderAndTheSequencerGetsTheFileWhole)
{
    std::vector<QString> opened;
    std::vector<std::pair<QString, QStringList>> started;
    SetShellHandlers({[&](const QString& f) {
                          opened.push_back(f);
                          return true;
                      },
                      [&](const QString& p, const QStringList& a) {
                          started.emplace_back(p, a);
                          return true;
                      },
                      {}});
    // Quotes, a dollar sign and spaces would be split or expanded by a shell; the name has to
    // arrive as one unchanged argument.
    const std::string odd = "it's \"my\" $HOME song.mid";
    WriteAll(songs / odd, SongBytes(7));
    Record("a.mid")->Name = odd;
    Select({odd});
    w->miExploreFolder->trigger();
    w->SeqExe.clear();
    // Ticked first, so the test can see that the call without a sequencer leaves it alone and the
    // later one with SeqAuto unticks it.
    w->miEnableOutput->setChecked(true);
    w->miExtSeq->trigger(); // no sequencer set: nothing happens
    EXPECT_TRUE(w->miEnableOutput->isChecked());
    w->SeqExe = "/opt/seq/run";
    w->SeqAuto = true;
    w->miExtSeq->trigger();
    SetShellHandlers({});
    EXPECT_EQ(opened, std::vector<QString>{QString::fromStdString(songs.path() + "/")});
    // Exactly one start also shows that the earlier call, with an empty SeqExe, started nothing.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, "/opt/seq/run");
    EXPECT_EQ(started[0].second, QStringList{QString::fromStdString(songs / odd)});
    EXPECT_FALSE(w->miEnableOutput->isChecked());
    EXPECT_FALSE(w->miEnableInput->isChecked());
}

TEST_F(MainFiles, ZipFromTheMenuStoresFilesAndLogAndReportsAMissingFile)
{
    const std::string archive = target / "songs.zip";
    // The file is removed after it was selected, so the run meets a row whose file is gone.
    Select({"a.mid", "b.mid", "c.kar"});
    ::unlink((songs / "b.mid").c_str());
    answerBox = [](const MessageBoxCall& c) { return c.caption == "Zip Error..." ? IDNO : IDOK; };
    dialogAnswer = QString::fromStdString(target / "songs");
    w->miZipBrowseClick(); // the ".zip" is added
    EXPECT_EQ(w->ZipHistory.Text(), archive + "\r\n");
    ASSERT_TRUE(SawBox("Zip Error..."));
    EXPECT_NE(boxes.back().text.find("b.mid"), std::string::npos);
    EXPECT_TRUE(w->SuppressZipErrors); // No: no more reports in this run
    EXPECT_TRUE(w->FormEnabled());

    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr);
    std::vector<std::string> names;
    // The names are copied into strings because libzip's pointers end with the archive. Discarding
    // closes it without writing.
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
        names.push_back(zip_get_name(za, zip_uint64_t(i), 0));
    zip_discard(za);
    // The log is the first entry, and the missing file does not keep the later c.kar out.
    EXPECT_EQ(names, (std::vector<std::string>{"midilog.txt", "a.mid", "c.kar"}));

    // A name whose extension is not exactly ".zip" is refused.
    boxes.clear();
    dialogAnswer = QString::fromStdString(target / "other.ZIP");
    w->miZipBrowseClick();
    ASSERT_TRUE(SawBox("Invalid Entry..."));
    EXPECT_EQ(boxes.back().text, "The extension of the file must be \"zip\".");
    EXPECT_EQ(w->ZipHistory.Count(), 1);
}

TEST_F(MainFiles, DroppedFilesJoinTheCatalogueInFrontAndTheFindResultShowsThem)
{
    TempDir dropped;
    // The second letter is the seed here: 'e' gives note 101 and 'w' gives 119.
    for (const char* n : {"New One.MID", "two.mid"})
        WriteAll(dropped / n, SongBytes(n[1]));
    ::mkdir((dropped / "folder").c_str(), 0755);
    QMimeData mime;
    // Five entries of which two are new songs; the others are a remote address, a folder and a
    // song already in the catalogue.
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped / "New One.MID")),
                  QUrl("https://example.org/remote.mid"), QUrl::fromLocalFile(QString::fromStdString(dropped / "folder")),
                  QUrl::fromLocalFile(QString::fromStdString(dropped / "two.mid")),
                  QUrl::fromLocalFile(QString::fromStdString(songs / "a.mid"))});
    answerBox = [](const MessageBoxCall&) { return IDYES; };
    // Below the player panel.
    const QPoint at(20, w->PnlMedia->mapTo(w.get(), QPoint(0, 0)).y() + w->PnlMedia->height() + 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &drop);

    ASSERT_GE(w->Database.size(), 5u);
    // New songs are put in front one after another, so the last one dropped comes first.
    EXPECT_EQ(w->Database[0]->Name, "two.mid");
    EXPECT_EQ(w->Database[1]->Name, "New One.MID");
    EXPECT_EQ(w->Database[1]->Path, dropped.path());
    // Three from the start plus two new ones; the known a.mid is not added a second time.
    EXPECT_EQ(w->Database.size(), 5u);
    EXPECT_EQ(w->SelCombo->currentIndex(), skFindResult);
    EXPECT_EQ(Names(w->Rows()), (std::vector<std::string>{"two.mid", "New One.MID"}));
    int refused = 0, notices = 0;
    for (const auto& b : boxes) {
        refused += b.caption == "Drop Error...";
        notices += b.caption == "Notification";
    }
    EXPECT_EQ(refused, 2); // the remote address and the folder
    EXPECT_EQ(notices, 1); // a.mid is catalogued already
    // A drop outside the panel leaves the playlist empty.
    EXPECT_EQ(w->PlayCombo->count(), 0);
}

TEST_F(MainFiles, SongsDroppedOnThePlayerPanelJoinThePlaylistWhoseFirstEntryPlays)
{
    Select({"c.kar"});
    // Gives the playlist an earlier entry, so the test can tell "first entry plays" from "dropped
    // song plays".
    w->AddSelectedToPlaylist(false);
    ASSERT_EQ(w->PlayCombo->count(), 1);
    TempDir dropped;
    WriteAll(dropped / "new.mid", SongBytes(60));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped / "new.mid"))});
    // Anywhere across the panel's height counts, also left of its controls.
    const QPoint at(2, w->PnlMedia->mapTo(w.get(), QPoint(0, 0)).y() + w->PnlMedia->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &drop);
    ASSERT_EQ(w->Playlist.Count(), 2);
    EXPECT_EQ(w->Playlist.ObjectAs<TMidiFile>(0)->Name, "c.kar");
    EXPECT_EQ(w->Playlist.ObjectAs<TMidiFile>(1)->Name, "new.mid");
    EXPECT_EQ(w->PlayIndex(), 0);
    // Compares pointers: the playing song is the catalogue's own record, not an equal copy.
    EXPECT_EQ(w->CurrentSong, Record("c.kar"));
    EXPECT_EQ(w->SelCombo->currentIndex(), skFindResult);
    // The drop started playback, which is stopped before the window is torn down.
    w->StopBtnClick();
}

} // namespace
} // namespace tcr::test
