// The scan and properties commands of the main window: a folder scanned
// through the menu into the catalogue, the missing files shown in the file
// list, Scan on a folder of the Directories selector, the scan lists
// dropping a deleted record, and the properties of the current row.
#include "tests/app/AppFixture.h"

#include "dialogs/Prop.h"
#include "dialogs/Scan.h"
#include "dialogs/browse.h"
#include "app/FileListModel.h"
#include "tests/support/SmfWriter.h"
#include "tests/support/WidgetTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QTreeView>

#include <filesystem>

using namespace tcr;
using namespace tcr::test;

namespace {

class MainScanTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        music = std::filesystem::canonical(songs.path().toStdString()).string();
    }
    void Song(const std::string& rel, const std::string& track)
    {
        std::filesystem::create_directories(std::filesystem::path(music + "/" + rel).parent_path());
        smf::File f;
        f.format = 0;
        f.tracks.push_back(smf::Track().Meta(0, 0x03, track).NoteOn(0, 0, 60, 1).NoteOff(96 * 4, 0, 60).End()); // two seconds, nearly
        smf::WriteFile(music + "/" + rel, f.Build());
    }
    // Answers the folder chooser: the folder typed in, options set, OK.
    void ChooseFolder(const std::string& folder, bool quick = false)
    {
        QTimer::singleShot(0, [folder, quick] {
            auto* dlg = qobject_cast<TBrowseDlg*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dlg);
            dlg->cbQuick->setChecked(quick);
            dlg->edPath->setText(QString::fromStdString(folder));
            dlg->BtnOk->click();
        });
    }
    std::vector<std::string> DatabaseNames(const TMainTunecrate& w) const
    {
        std::vector<std::string> out;
        for (const auto& r : w.Database)
            out.push_back(r->Name);
        return out;
    }

    QTemporaryDir songs;
    std::string music;
};

TEST_F(MainScanTest, AFolderScannedThroughTheMenuJoinsTheCatalogue)
{
    Song("Artist/one.mid", "first song");
    Song("Artist/two.kar", "second song");
    auto w = Start();
    w->SetFormEnabled(true);
    ChooseFolder(music);
    w->miScan->trigger();

    TScanDlg* scan = w->Windows.Find<TScanDlg>();
    ASSERT_TRUE(scan);
    EXPECT_TRUE(scan->isVisible());
    EXPECT_EQ(scan->windowTitle(), "Finished...");
    EXPECT_FALSE(w->FormEnabled()); // until the scan window closes
    EXPECT_EQ(DatabaseNames(*w), (std::vector<std::string>{"two.kar", "one.mid"}));
    EXPECT_EQ(w->Database[1]->Title, "First Song");
    EXPECT_EQ(w->ScanPath, music);
    EXPECT_EQ(w->Directories.IndexOf(music + "/Artist"), 0);
    EXPECT_TRUE(w->FindResults.empty());
    EXPECT_TRUE(w->Panel3->text().contains("of 2 Files")) << w->Panel3->text().toStdString();
    // The list under "All" shows them at once, as its caption counts them.
    EXPECT_EQ(w->SelCombo->currentIndex(), 0);
    EXPECT_EQ(Names(w->Rows()), (std::vector<std::string>{"two.kar", "one.mid"}));
    EXPECT_TRUE(w->Panel3->text().contains("2 of 2 Files")) << w->Panel3->text().toStdString();

    scan->Button1->click(); // "Added": the new songs in the file list
    EXPECT_FALSE(scan->isVisible());
    EXPECT_TRUE(w->FormEnabled());
    EXPECT_EQ(w->SelCombo->currentIndex(), 1);
    EXPECT_EQ(Names(w->Rows()), (std::vector<std::string>{"one.mid", "two.kar"}));

    // Quitting saves them.
    w->DatabaseName = ProgramFile("scanned.dat");
    ASSERT_TRUE(w->FormClose());
    TMidiFileList saved;
    ASSERT_TRUE(LoadDatabase(nullptr, w->DatabaseName, saved, 100, nullptr));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0]->Path, music + "/Artist");
}

TEST_F(MainScanTest, MissingFilesShownOnYesAndScanOnAFolderOfTheSelector)
{
    const std::string db = ProgramFile("songs.dat");
    Song("pop/here.mid", "here");
    const std::string pop = music + "/pop";
    WriteDatabase(db, {{pop.c_str(), "gone.mid", "", "", "", "", 10, 1, 0},
                       {pop.c_str(), "here.mid", "Me", "", "", "", 10, 1, 0}});
    answerBox = [](const MessageBoxCall& c) { return c.caption == "Files Missing..." ? IDYES : IDOK; };
    auto w = Start({QString::fromStdString(db)});
    w->SetFormEnabled(true);
    // The Directories selector, its folder chosen, then Scan.
    w->SelCombo->setCurrentIndex(4);
    w->SelComboChange(nullptr);
    ASSERT_EQ(w->SelList->count(), 1);
    w->SelList->setCurrentRow(0);
    std::string offered;
    QTimer::singleShot(0, [&offered] {
        auto* dlg = qobject_cast<TBrowseDlg*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dlg);
        offered = dlg->Directory;
        dlg->BtnOk->click();
    });
    w->miCustomScan->trigger();
    EXPECT_EQ(offered, pop + "/");
    ASSERT_TRUE(SawBox("Files Missing..."));
    // The scan window closed itself and the file list shows the missing song.
    EXPECT_FALSE(w->Windows.Find<TScanDlg>()->isVisible());
    EXPECT_TRUE(w->FormEnabled());
    EXPECT_EQ(w->SelCombo->currentIndex(), 1);
    EXPECT_EQ(Names(w->FindResults), (std::vector<std::string>{"gone.mid"}));
    EXPECT_EQ(Names(w->Rows()), (std::vector<std::string>{"gone.mid"}));
}

// The scan window stays on top: a box of the main window would be hidden
// behind it and, being modal, would keep its Close button from working.
TEST_F(MainScanTest, AnErrorEndingTheWalkIsShownAboveTheScanWindow)
{
    Song("a.mid", "fine");
    smf::Track huge; // more events than the event list holds
    huge.NoteOn(0, 0, 60, 100);
    for (int i = 0; i < 140000; ++i)
        huge.Raw({0, 60, 100});
    smf::File f;
    f.format = 0;
    f.tracks.push_back(huge.End());
    smf::WriteFile(music + "/b.mid", f.Build());
    auto w = Start();
    w->SetFormEnabled(true);
    ChooseFolder(music);
    w->miScan->trigger();

    TScanDlg* scan = w->Windows.Find<TScanDlg>();
    ASSERT_TRUE(scan);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, ApplicationTitle());
    EXPECT_EQ(boxes.back().owner, static_cast<void*>(scan));
    EXPECT_TRUE(scan->isVisible());
    EXPECT_EQ(DatabaseNames(*w), (std::vector<std::string>{"a.mid"}));
    EXPECT_EQ(Names(w->Rows()), (std::vector<std::string>{"a.mid"})); // what was added is listed
}

TEST_F(MainScanTest, TheScanListsLoseADeletedRecord)
{
    Song("a.mid", "a");
    Song("b.mid", "b");
    auto w = Start();
    w->SetFormEnabled(true);
    ChooseFolder(music);
    w->miScan->trigger();
    TScanDlg& scan = w->ScanDlg();
    ASSERT_EQ(scan.Scan().Added.size(), 2u);
    TMidiFile* first = scan.Scan().Added[0];
    w->Catalogue.DeleteReferences({first});
    EXPECT_EQ(Names(scan.Scan().Added), (std::vector<std::string>{"b.mid"}));
    scan.Button1->click();
    EXPECT_EQ(Names(w->Rows()), (std::vector<std::string>{"b.mid"}));
}

TEST_F(MainScanTest, PropertiesCompleteAQuickScannedSongOfTheCurrentRow)
{
    Song("q.mid", "quick one");
    auto w = Start();
    w->SetFormEnabled(true);
    w->miTrkTitle->setChecked(false); // no title taken from the file
    ChooseFolder(music, true);
    w->miScan->trigger();
    w->ScanDlg().Button1->click();
    ASSERT_EQ(w->Rows().size(), 1u);
    TMidiFile* rec = w->Rows()[0];
    EXPECT_EQ(rec->Length, -1);
    EXPECT_TRUE(rec->Flags & mfQuickScanned);

    // Without a current row the command does nothing.
    w->FileList->setCurrentIndex(QModelIndex());
    w->miPropertiesClick();
    EXPECT_FALSE(w->Windows.Find<TPropDlg>());

    w->FileList->setCurrentIndex(w->FileModel->index(0, 0));
    QString shown;
    QTimer::singleShot(0, [&shown] {
        auto* dlg = qobject_cast<TPropDlg*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dlg);
        shown = dlg->LabFile->text();
        dlg->Button1->click();
    });
    for (QAction* a : w->FilePopup->actions())
        if (a->text() == "P&roperties")
            a->trigger();
    EXPECT_EQ(shown, "q.mid");

    // Ctrl+P right after the click that selected the row.
    w->FileList->clearSelection();
    ShowAndWait(w.get());
    w->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return w->isActiveWindow(); }));
    const QRect row = w->FileList->visualRect(w->FileModel->index(0, 0));
    QTest::mouseClick(w->FileList->viewport(), Qt::LeftButton, {}, row.center());
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        auto* dlg = qobject_cast<TPropDlg*>(QApplication::activeModalWidget());
        opened = dlg != nullptr;
        if (dlg)
            dlg->Button1->click();
    });
    QTest::keyClick(w->FileList, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(opened);
    EXPECT_EQ(rec->Length, 1); // the tick is cut to whole microseconds: 1.99987 s
    EXPECT_FALSE(rec->Flags & mfQuickScanned);
    EXPECT_EQ(rec->Title, ""); // Attempt Title was off
    // The drop handler shares the dialog's reading player.
    EXPECT_EQ(&w->MidiInfo(), w->PropDlg().MidiInfo.get());
}

} // namespace
