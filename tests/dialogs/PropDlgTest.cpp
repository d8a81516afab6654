// The properties dialog on real files: what it shows, how it completes a
// quick-scanned record, Prev and Next, a file the reader rejects, the
// drive alias, and the track grid.
#include "catalogue/MidiFile.h"
#include "dialogs/Prop.h"
#include "midi/Midiplay.h"
#include "platform/core/DateTime.h"
#include "platform/core/MessageBox.h"
#include "tests/support/SmfWriter.h"
#include "tests/support/TempDir.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tcr;
using tcr::test::TempDir;

namespace {

// Runs the modal properties dialog on song files written to a temporary folder and on catalogue
// records built by hand. The host callbacks give the dialog its rows, the focused row and the
// title option from the fixture's fields, so a test can change them between two showings. Show
// schedules the test's actions before Execute blocks, and they run inside the dialog's own event
// loop. Tests copy label texts out there and compare them later, together with what the dialog
// wrote into the record. Message boxes are caught and kept rather than shown.
class PropDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dates are formatted with the program's global settings, so the format is fixed here to
        // make "31/12/1999" predictable.
        FormatSettings().ShortDateFormat = "dd/mm/yyyy";
        previousBox = SetMessageBoxHandler([this](const MessageBoxCall& c) {
            boxes.push_back(c);
            return IDOK;
        });
    }
    // The handler captures this fixture and would otherwise outlive it.
    void TearDown() override { SetMessageBoxHandler(previousBox); }

    // A format-1 song of two tracks at 250 ticks a quarter, 75 seconds long
    // at 120 bpm, a GS reset, a maker in the copyright.
    std::string WriteSong(const std::string& name)
    {
        // There is no tempo event, so the standard 120 bpm applies: the note lasts 150 quarters of
        // half a second, which is 75 seconds.
        smf::File f;
        f.division = 250;
        f.tracks.push_back(smf::Track().Meta(0, 0x02, "(C) Cakewalk Music").Meta(0, 0x03, "the long and winding road").End());
        f.tracks.push_back(smf::Track()
                               .Meta(0, 0x03, "Piano")
                               .Meta(0, 0x04, "Grand Piano")
                               .SysEx(0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7})
                               .NoteOn(0, 0, 60, 100)
                               .NoteOff(250 * 150, 0, 60)
                               .End());
        smf::WriteFile(dir / name, f.Build());
        return dir / name;
    }
    // The list owns the record. The returned pointer stays good while the list grows, because only
    // the owning pointers move, but it dies when the list is shortened.
    TMidiFile* Record(const std::string& name)
    {
        db.push_back(std::make_unique<TMidiFile>());
        TMidiFile* r = db.back().get();
        r->Init();
        r->Path = dir.path();
        r->Name = name;
        return r;
    }
    TPropHost Host()
    {
        TPropHost h;
        // The callbacks read the fields at the time of each call, so shortening the list or moving
        // the focus takes effect without a new host.
        h.RowCount = [this] { return int(db.size()); };
        h.RowRecord = [this](int row) { return db[std::size_t(row)].get(); };
        h.FocusedRow = [this] { return focused; };
        h.UseTitle = [this] { return useTitle; };
        return h;
    }
    // Shows the dialog, does Act, closes it.
    void Show(TPropDlg& dlg, std::function<void()> act = {})
    {
        // Execute does not return until the dialog closes, so the work is queued first and starts
        // once the event loop runs. The click on Button1 must come last, or Execute would never
        // end.
        QTimer::singleShot(0, &dlg, [&dlg, act] {
            if (act)
                act();
            dlg.Button1->click();
        });
        EXPECT_EQ(dlg.Execute(), TPropDlg::mrOk);
    }

    TempDir dir;
    TMidiFileList db;
    int focused = 0;
    bool useTitle = true;
    std::vector<MessageBoxCall> boxes;
    MessageBoxHandler previousBox;
};

TEST_F(PropDlgTest, AQuickScannedRecordIsCompletedAndShown)
{
    WriteSong("song.mid");
    TMidiFile* r = Record("song.mid");
    // Two flags go in so that the test can tell them apart: the scan flag should be dropped, the
    // mark kept.
    r->Flags = mfQuickScanned | mfMarked;
    r->Size = 1234;
    r->Artist = "The Beatles";
    r->Date = 0;
    r->Added = DateTimeToFileDate(EncodeDate(1999, 12, 31));
    TPropDlg dlg(Host());
    QString length, type, scan, date, size, copy, format, div;
    int rows = 0;
    QString cells[2][3];
    Show(dlg, [&] {
        length = dlg.LabLength->text();
        type = dlg.LabType->text();
        scan = dlg.LabScan->text();
        date = dlg.LabDate->text();
        size = dlg.LabSize->text();
        copy = dlg.LabCopy->text();
        format = dlg.LabFormat->text();
        div = dlg.LabDiv->text();
        rows = dlg.TrackGrid->rowCount();
        for (int i = 0; i < 2; ++i)
            for (int c = 0; c < 3; ++c)
                if (QTableWidgetItem* it = dlg.TrackGrid->item(i, c))
                    cells[i][c] = it->text();
    });
    EXPECT_EQ(r->Length, 75);
    EXPECT_EQ(length, "1:15");
    EXPECT_EQ(r->Maker, "Cakewalk");
    // The catalogue title gets capitals, while the track grid below still shows the name as it is
    // in the file.
    EXPECT_EQ(r->Title, "The Long And Winding Road");
    // The full read clears mfQuickScanned, keeps the user's mark and adds mfGS for the reset found
    // in the second track.
    EXPECT_EQ(r->Flags, mfMarked | mfGS);
    EXPECT_EQ(type, "GS");
    EXPECT_EQ(r->Date, FileAge(dir / "song.mid")); // the file's date fills a record without one
    EXPECT_EQ(scan, "31/12/1999");
    // The size shown is the record's own 1234, not the length of the file on disk.
    EXPECT_EQ(size, "1234 Bytes");
    EXPECT_EQ(copy, "(C) Cakewalk Music");
    EXPECT_EQ(format, "1");
    EXPECT_EQ(div, "250 div/qn");
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cells[0][0], "1");
    EXPECT_EQ(cells[0][1], "the long and winding road");
    EXPECT_EQ(cells[1][1], "Piano");
    EXPECT_EQ(cells[1][2], "Grand Piano");
    EXPECT_EQ(dlg.LabArtist->text(), "The Beatles");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PropDlgTest, PrevAndNextFollowTheFileList)
{
    for (const char* n : {"a.mid", "b.mid", "c.mid"}) {
        WriteSong(n);
        Record(n);
    }
    TPropDlg dlg(Host());
    struct State {
        bool prev, next;
        QString file;
    };
    std::vector<State> seen;
    // Takes the state at once, because the buttons and the file name change with every click that
    // follows.
    auto look = [&] { seen.push_back({dlg.btnPrev->isEnabled(), dlg.btnNext->isEnabled(), dlg.LabFile->text()}); };
    focused = 0;
    Show(dlg, [&] {
        look();
        dlg.Page->setCurrentWidget(dlg.Details);
        // Starting at row 0 of three, the clicks lead to rows 1, 2 and back to 1, which gives four
        // snapshots.
        dlg.btnNext->click();
        look();
        dlg.btnNext->click();
        look();
        EXPECT_EQ(dlg.Page->currentWidget(), dlg.Details); // Prev and Next keep the tab
        dlg.btnPrev->click();
        look();
    });
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_FALSE(seen[0].prev);
    EXPECT_TRUE(seen[0].next);
    EXPECT_EQ(seen[1].file, "b.mid");
    EXPECT_TRUE(seen[1].prev && seen[1].next);
    EXPECT_EQ(seen[2].file, "c.mid");
    EXPECT_TRUE(seen[2].prev);
    // Next is off on the last row, so the walk does not wrap round to the first one.
    EXPECT_FALSE(seen[2].next);
    EXPECT_EQ(seen[3].file, "b.mid");

    // A list of one row: both are off; each showing starts on General.
    db.resize(1);
    // The earlier showing was left on Details, so finding General here proves that opening resets
    // the tab.
    Show(dlg, [&] {
        look();
        EXPECT_EQ(dlg.Page->currentWidget(), dlg.General);
    });
    EXPECT_FALSE(seen.back().prev);
    EXPECT_FALSE(seen.back().next);
}

TEST_F(PropDlgTest, AFileTheReaderRejectsShowsTheCatalogueValues)
{
    // The text has no MIDI header, so the reader fails at its first check.
    test::WriteAll(dir / "broken.mid", "not a song at all");
    TMidiFile* r = Record("broken.mid");
    r->Length = 5;
    r->Title = "Kept";
    r->Flags = mfQuickScanned;
    TPropDlg dlg(Host());
    QString copy, length, date;
    Show(dlg, [&] {
        // Turning to Details must not read the file again and raise a second box; exactly one is
        // expected below.
        dlg.Page->setCurrentWidget(dlg.Details);
        copy = dlg.LabCopy->text();
        length = dlg.LabLength->text();
        date = dlg.LabDate->text();
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Midifile Error...");
    EXPECT_EQ(boxes[0].text, "Error retrieving midifile info for:\r" + dir.path() +
                                 "/broken.mid,\rbecause of an error: Midi Header ID\r\rPlease check the file...");
    EXPECT_EQ(copy, "???");
    EXPECT_EQ(length, "0:05");
    EXPECT_EQ(date, "???"); // no file date
    // The flag stays, so the record still counts as quick-scanned and can be completed once the
    // file is readable.
    EXPECT_EQ(r->Flags, mfQuickScanned); // not marked corrupt, not refreshed
    EXPECT_EQ(r->Title, "Kept");
}

TEST_F(PropDlgTest, TheDriveAliasReadsElsewhereAndShowsTheStoredPath)
{
    WriteSong("song.mid");
    TMidiFile* r = Record("song.mid");
    const std::string stored = "/stored/elsewhere";
    r->Path = stored;
    TPropHost host = Host();
    std::vector<std::string> asked;
    // Stands in for the alias: it notes the name asked for and answers with the real place of the
    // file.
    host.ReadName = [&](const std::string& name) {
        asked.push_back(name);
        return dir / "song.mid";
    };
    TPropDlg dlg(std::move(host));
    QString path;
    Show(dlg, [&] { path = dlg.LabPath->text(); });
    // One request with the stored folder and name joined; the path label must still show the
    // stored folder, not the one that was read.
    EXPECT_EQ(asked, (std::vector<std::string>{stored + "/song.mid"}));
    EXPECT_EQ(dlg.FullName, dir / "song.mid");
    EXPECT_EQ(path, QString::fromStdString(stored));
    EXPECT_TRUE(boxes.empty());
    // The length of 75 proves that the redirected file was really read.
    EXPECT_EQ(r->Length, 75);
}

TEST(PropDlgTexts, LengthsAndDates)
{
    EXPECT_EQ(TPropDlg::LengthText(75), "1:15");
    EXPECT_EQ(TPropDlg::LengthText(5), "0:05");
    EXPECT_EQ(TPropDlg::LengthText(0), "0:00");
    // A negative length means unknown and is kept apart from 0, which is a valid "0:00".
    EXPECT_EQ(TPropDlg::LengthText(-1), "--:--");
    EXPECT_EQ(TPropDlg::DateText(0), "???");
    // The high word 0x01A1 is a DOS date: the low five bits give day 1 and the next four give 13,
    // which is no month.
    EXPECT_EQ(TPropDlg::DateText(0x01A10000), "???"); // month 13
    EXPECT_EQ(TPropDlg::DateText(-1), "???");
}

} // namespace
