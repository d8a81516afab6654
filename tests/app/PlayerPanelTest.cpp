// The player panel on the recording output: loading and starting songs, the
// resets and the metronome at a start, the transport, the song end, the
// displays, the playlist commands, media-only mode and the MIDI options.
#include "AppFixture.h"

#include "app/FileListModel.h"
#include "app/PlayerEvents.h"
#include "app/SongEvents.h"
#include "controls/Timeslid.h"
#include "controls/dragpan.h"
#include "dialogs/Midi.h"
#include "dialogs/Mixer.h"
#include "midi/Midiplay.h"
#include "tests/support/SmfWriter.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QButtonGroup>
#include <QSpinBox>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QTreeView>
#include <QTest>

namespace tcr::test {
namespace {

// The three resets are written without the leading F0 that a recorded message has, so each one is
// recorded one byte longer: 5 becomes 6, 10 becomes 11 and 8 becomes 9. SentResets() tells them
// apart by exactly these sizes.
const std::vector<std::uint8_t> kGMOn = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
const std::vector<std::uint8_t> kGSReset = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
const std::vector<std::uint8_t> kXGOn = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};

// A short song with the file's own resets of the given kinds.
void WriteSong(const std::string& file, bool gm, bool gs, bool xg)
{
    smf::File f;
    f.format = 0;
    f.division = 96;
    smf::Track t;
    t.Tempo(0, 500000).TimeSig(0, 4, 2);
    // The resets go in at time 0, ahead of the first note, GM before GS before XG. A song with
    // several of them therefore asks for them in that order.
    if (gm)
        t.SysEx(0, kGMOn);
    if (gs)
        t.SysEx(0, kGSReset);
    if (xg)
        t.SysEx(0, kXGOn);
    // Eight notes of 96 ticks each, with no gap between them. At 96 ticks and 500000 microseconds
    // per quarter note, each lasts half a second and the song nearly four seconds, long enough for
    // the tests that let it run.
    for (int i = 0; i < 8; ++i)
        t.NoteOn(0, 0, 60 + i, 100).NoteOff(96, 0, 60 + i);
    t.End();
    f.tracks = {t};
    smf::WriteFile(file, f.Build());
}

// The kinds of the resets the recording output received, in order: "C" for
// the channel reset of one channel, "GM", "GS", "XG".
std::vector<std::string> SentResets()
{
    std::vector<std::string> kinds;
    for (const RecordedMidiMessage& m : RecordedMidiMessages()) {
        // Short messages are passed over, so notes and single controller changes never count as
        // resets. The check for empty bytes has to come before b[0] is read.
        if (!m.isLong || m.bytes.empty())
            continue;
        // The status byte tells a channel reset, on any of the 16 channels; the others are known
        // by length and second byte together. A long message that fits none of them, such as an
        // 8-byte master volume, adds nothing to the list.
        const auto& b = m.bytes;
        if (b[0] == 0xB0 || (b[0] & 0xF0) == 0xB0)
            kinds.push_back("C");
        else if (b.size() == 6 && b[1] == 0x7E)
            kinds.push_back("GM");
        else if (b.size() == 11 && b[1] == 0x41)
            kinds.push_back("GS");
        else if (b.size() == 9 && b[1] == 0x43)
            kinds.push_back("XG");
    }
    return kinds;
}

// Each test gets a program started on a database of five records: four with a song file behind
// them and one without. The file list shows the records, Play() turns rows into a playlist, and
// the checks read the window's state and what the recording output received.
class PlayerPanel : public AppTest {
protected:
    std::unique_ptr<TMainTunecrate> w;
    std::string dir;

    // The base comes first because the folders used here belong to it. The songs and the database
    // must be on disk before Start(), which gets the database as its argument.
    void SetUp() override
    {
        AppTest::SetUp();
        dir = program.path().toStdString() + "/songs";
        QDir().mkpath(QString::fromStdString(dir));
        WriteSong(dir + "/plain.mid", false, false, false);
        WriteSong(dir + "/gm.mid", true, false, false);
        WriteSong(dir + "/gmgs.mid", true, true, false);
        WriteSong(dir + "/xg.mid", false, false, true);
        const std::string db = ProgramFile("songs.dat");
        // Two records are special. plain.mid is stored as quick scanned, with length -1 and flag
        // 0x80, so a test can see the load complete it. missing.mid has no file, so every load of
        // it fails.
        WriteDatabase(db, {
                              {dir.c_str(), "plain.mid", "Anna", "Plain", "", "", 100, -1, 0x80},
                              {dir.c_str(), "gm.mid", "Bert", "Gm", "", "", 100, 10, 0},
                              {dir.c_str(), "gmgs.mid", "Cora", "Both", "", "", 100, 10, 0},
                              {dir.c_str(), "xg.mid", "Dirk", "Xg", "", "", 100, 10, 0},
                              {dir.c_str(), "missing.mid", "Emil", "Gone", "", "", 100, 10, 0},
                          });
        w = Start({QString::fromStdString(db)});
        // Drops what the start-up sent, so a test counts only the messages it causes itself.
        ClearRecordedMidiMessages();
        boxes.clear(); // the start-up's report of the input that is not there
    }
    void TearDown() override
    {
        if (w) {
            // Stop(false) is a plain stop. Stop(true) would count as the end of the song and could
            // load and start the next entry while the window is being closed.
            w->Player->Stop(false);
            w->QuitNoSave = true;
            w->close();
            // The window is destroyed before the base class tears down, so it does not outlive the
            // fixture it was started from.
            w.reset();
        }
        AppTest::TearDown();
    }

    // Selects the file-list rows of the records named, in list order.
    void SelectRows(std::initializer_list<const char*> names)
    {
        QItemSelection sel;
        // Rows are found by record name, and the order of the names has no effect on which rows
        // end up selected. A name that is not in the list selects nothing and raises no failure,
        // so a typing error shows up only in a later check.
        const auto& rows = w->Rows();
        for (const char* n : names)
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i]->Name == n)
                    sel.select(w->FileModel->index(int(i), 0), w->FileModel->index(int(i), 0));
        // ClearAndSelect replaces the former selection, so an empty list of names simply clears
        // it. The Rows flag widens the single cell in column 0 to its whole row.
        w->FileList->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    std::vector<std::string> PlaylistNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < w->Playlist.Count(); ++i)
            names.push_back(w->Playlist.ObjectAs<TMidiFile>(i)->Name);
        return names;
    }
    void Play(std::initializer_list<const char*> names)
    {
        // The Play command replaces the playlist with the selected rows, while Add to Playlist
        // appends to it. Tests that call Play() repeatedly rely on starting from a fresh list each
        // time.
        SelectRows(names);
        w->miPlay->trigger();
    }
    std::string Shown(QLabel* l) const { return l->text().toStdString(); }
};

TEST_F(PlayerPanel, PlayFillsThePlaylistInListOrderAndStartsTheFirstEntry)
{
    // The names are given out of list order on purpose: the playlist has to follow the rows of the
    // file list, not the order in which they were selected.
    Play({"gm.mid", "plain.mid", "xg.mid"});
    EXPECT_EQ(PlaylistNames(), (std::vector<std::string>{"plain.mid", "gm.mid", "xg.mid"}));
    EXPECT_EQ(w->PlayIndex(), 0);
    EXPECT_TRUE(w->Player->Playing());
    EXPECT_EQ(w->CurrentSong, w->Playlist.ObjectAs<TMidiFile>(0));
    EXPECT_EQ(w->PlayCombo->currentText().toStdString(), "Plain-Anna");
    EXPECT_TRUE(w->StopBtn->isEnabled());
    EXPECT_FALSE(w->btnPrev->isEnabled());
    EXPECT_TRUE(w->btnNext->isEnabled());
    // The quick-scanned record learnt its length and type from the load.
    const TMidiFile* plain = w->CurrentSong;
    // Length is in whole seconds; the integer division cuts the rest off, so a song of nearly four
    // seconds is stored as 3.
    EXPECT_EQ(plain->Length, w->Player->TotalTime() / 1000);
    EXPECT_FALSE(plain->Flags & mfQuickScanned);

    // Add to Playlist appends; with no selection it changes nothing.
    SelectRows({"gmgs.mid"});
    w->miAddToList->trigger();
    EXPECT_EQ(w->Playlist.Count(), 4);
    SelectRows({});
    w->miAddToList->trigger();
    EXPECT_EQ(w->Playlist.Count(), 4);

    // A double click on a row that was not selected plays it.
    w->miClearClick();
    SelectRows({});
    w->FileList->selectionModel()->clearSelection();
    QApplication::processEvents();
    // The click needs the row's place in the viewport. The expected name is read from Rows()[1],
    // so the check holds whatever the sort order is.
    const QRect row = w->FileList->visualRect(w->FileModel->index(1, 0));
    QTest::mouseClick(w->FileList->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(w->FileList->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(PlaylistNames(), std::vector<std::string>{w->Rows()[1]->Name});
    EXPECT_TRUE(w->Player->Playing());
    // Four entries are needed again because the double click left a playlist of one, in which
    // there is no next entry to step to.
    SelectRows({"plain.mid", "gm.mid", "xg.mid", "gmgs.mid"});
    w->miPlay->trigger();

    w->btnNextClick();
    EXPECT_EQ(w->PlayIndex(), 1);
    EXPECT_TRUE(w->Player->Playing()); // the next entry restarts
    EXPECT_TRUE(w->btnPrev->isEnabled());
    w->btnPrevClick();
    EXPECT_EQ(w->PlayIndex(), 0);
}

TEST_F(PlayerPanel, TheResetAtTheStartFollowsTheResetModeAndShowsItsType)
{
    // Mode 0 resets according to the song: 16 channel resets for a plain one, GM and GS for one
    // that holds both. Mode 1 goes by the synthesizer, so synth 2 gets GS although the file asks
    // for GM. Mode 2 sends channel resets even for an XG song. Modes 3 and 4 send nothing at the
    // start; 3 lets the file's own reset through and 4 holds it back.
    struct Case {
        int mode, synth;
        const char* file;
        std::vector<std::string> resets;
        const char* type;
        bool fileResetsPass;
    } cases[] = {
        {0, 1, "plain.mid", std::vector<std::string>(16, "C"), "--", false},
        {0, 1, "gmgs.mid", {"GM", "GS"}, "GS", false},
        {1, 2, "gm.mid", {"GS"}, "GS", false},
        {2, 3, "xg.mid", std::vector<std::string>(16, "C"), "--", false},
        {3, 1, "gm.mid", {}, "GM", true}, // the file's own GM reset plays
        {4, 1, "gm.mid", {}, "--", false},
    };
    for (const Case& c : cases) {
        w->ResetMode = c.mode;
        w->ApplyResetMode();
        w->Player->SetSynth(c.synth);
        // The label keeps its text from case to case. Without this, the "GS" of the mode 1 case
        // would still stand when the mode 2 case expects "--".
        w->labType->setText("--");
        Play({c.file});
        // Read right after the start, so only the resets sent by the start itself are compared,
        // including their order and number.
        EXPECT_EQ(SentResets(), c.resets) << "mode " << c.mode;
        ClearRecordedMidiMessages();
        // Without a reset at the start, let the song run into its own.
        if (c.mode >= 3) {
            // The wait runs the event loop and ends as soon as a reset arrives, so 3000 ms is only
            // an upper limit. Where none may arrive the full 900 ms pass, which is why that limit
            // is shorter.
            const bool passed = QTest::qWaitFor([&] { return !SentResets().empty(); }, c.fileResetsPass ? 3000 : 900);
            EXPECT_EQ(passed, c.fileResetsPass) << "mode " << c.mode;
        }
        EXPECT_EQ(Shown(w->labType), c.type) << "mode " << c.mode;
        // Stop before clearing: a song still running could add messages after the clearing, and
        // the next case would count them as its own.
        w->Player->Stop(false);
        ClearRecordedMidiMessages();
    }
}

TEST_F(PlayerPanel, BankSelectAndMetronomeFollowTheSynthAndTheDrumChannel)
{
    // The synthesizer stays the same for both songs, so the different results of MuteMSBBank()
    // come from the song alone: on for the plain song, off for the one with an XG reset.
    w->Player->SetSynth(3);
    Play({"plain.mid"});
    EXPECT_TRUE(w->Player->MuteMSBBank());
    Play({"xg.mid"});
    EXPECT_FALSE(w->Player->MuteMSBBank());

    // Rule 0 clicks with the drums on, rule 1 clicks only while the drum channel is muted, and
    // rule 2 stays silent even then.
    struct Case {
        int when;
        bool drumsOn;
        bool clicks;
    } cases[] = {{0, true, true}, {1, true, false}, {1, false, true}, {2, false, false}};
    for (const Case& c : cases) {
        w->MetroWhen = c.when;
        w->Player->SetChannelOn(w->Player->DrumChannel(), c.drumsOn);
        // The rule is applied when a song starts, so both settings have to be in place before this
        // call.
        w->StartSong();
        EXPECT_EQ(w->Player->Metronome(), c.clicks) << c.when << " " << c.drumsOn;
    }
}

TEST_F(PlayerPanel, TheSongEndMovesOnRepeatsAndWaitsWithoutAutoPlay)
{
    Play({"plain.mid", "gm.mid"});
    // Stop(true) takes the same path as a song that has run out, which spares the test from
    // playing it to the end.
    w->Player->Stop(true); // the song ran out
    EXPECT_EQ(w->PlayIndex(), 1);
    EXPECT_TRUE(w->Player->Playing());

    // The last entry: without Repeat it stays loaded and stopped.
    w->Player->Stop(true);
    EXPECT_EQ(w->PlayIndex(), 1);
    EXPECT_FALSE(w->Player->Playing());
    EXPECT_EQ(w->Locator->CurTime(), 0);

    // With Repeat, entry 0 follows.
    w->btnRepeat->setChecked(true);
    // The song has to be started again first, since the step before left the last entry loaded but
    // stopped.
    w->StartSong();
    w->Player->Stop(true);
    EXPECT_EQ(w->PlayIndex(), 0);
    EXPECT_TRUE(w->Player->Playing());

    // Without auto-play the next entry is loaded but not started.
    w->AutoPlay = false;
    // Entry 0 is playing here, so the step goes to entry 1. Its record becomes CurrentSong
    // although nothing is started.
    w->Player->Stop(true);
    EXPECT_EQ(w->PlayIndex(), 1);
    EXPECT_EQ(w->CurrentSong->Name, "gm.mid");
    EXPECT_FALSE(w->Player->Playing());
}

TEST_F(PlayerPanel, AFailedLoadIsReportedAndNeitherStartsNorLoopsAtTheSongEnd)
{
    w->btnRepeat->setChecked(true);
    Play({"missing.mid"});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Midifile Error...");
    // Only the fixed beginning of the text is compared; the reason after the colon depends on the
    // error.
    EXPECT_NE(boxes[0].text.find("missing.mid could not be loaded\rbecause of an error: "), std::string::npos);
    EXPECT_FALSE(w->Player->Playing());
    // Null because no song had been loaded before this failure. A failure after a good load keeps
    // the earlier record, as the next part shows.
    EXPECT_EQ(w->CurrentSong, nullptr);

    // A song end that moves to an entry that cannot be read: one box, no loop.
    Play({"plain.mid", "missing.mid"});
    boxes.clear();
    // The worst case for a loop: with Repeat on, stepping past the unreadable last entry would
    // lead back to entry 0 and round again. One box and a stopped player show that the step ends
    // at the failure.
    w->Player->Stop(true);
    QApplication::processEvents();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(w->Player->Playing());
    EXPECT_EQ(w->CurrentSong->Name, "plain.mid"); // kept from the last good load

    // Play on an empty playlist with Repeat on: nothing starts, nothing loops.
    w->miClearClick();
    boxes.clear();
    ClearRecordedMidiMessages();
    w->PlayBtnClick();
    // Several rounds, so that a restart put into the event queue, or one that queues another,
    // would have shown itself before the checks.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    EXPECT_FALSE(w->Player->Playing());
    EXPECT_TRUE(RecordedMidiMessages().empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlayerPanel, PlayPausesResumesAndRestartsFromTheTopAfterStop)
{
    Play({"plain.mid"});
    // The same button pauses a playing song, resumes a paused one and starts a stopped one. Stop
    // stays enabled during a pause, since the song is still under way.
    w->PlayBtnClick();
    EXPECT_TRUE(w->Player->Paused());
    EXPECT_TRUE(w->StopBtn->isEnabled());
    w->PlayBtnClick();
    EXPECT_FALSE(w->Player->Paused());
    EXPECT_TRUE(w->Player->Playing());
    ClearRecordedMidiMessages();
    w->StopBtnClick();
    EXPECT_FALSE(w->StopBtn->isEnabled());
    // Stop cuts the sounding voices on every channel.
    int soundOff = 0;
    // A short message has its status in the low byte and the first data byte above it. Controller
    // 120 on the first channel is therefore 0x78B0; masking with 0xF0 accepts it on any channel.
    for (const RecordedMidiMessage& m : RecordedMidiMessages())
        soundOff += !m.isLong && (m.msg & 0xF0) == 0xB0 && ((m.msg >> 8) & 0xFF) == 120;
    EXPECT_EQ(soundOff, 16);
    ClearRecordedMidiMessages();
    w->PlayBtnClick();
    EXPECT_TRUE(w->Player->Playing());
    // The 16 channel resets tell a fresh start from a resume, as Playing() would be true for both.
    EXPECT_EQ(SentResets().size(), 16u); // a fresh start with its reset
}

TEST_F(PlayerPanel, DisplaysShowTheReportedValuesAndTheBeatLights)
{
    // The reports are emitted by hand, so the displays are tested without a running song or its
    // timing.
    TPlayerEvents& ev = *w->PlayerEvents;
    emit ev.TempoChange(120.0);
    EXPECT_EQ(Shown(w->labTempo), "120");
    w->Player->SetTempoScale(150);
    emit ev.TempoChange(120.0);
    // The report carries the song's own tempo and the display applies the scale: 120 * 150 / 100 =
    // 180.
    EXPECT_EQ(Shown(w->labTempo), "180");
    emit ev.KeyChange(0, true);
    EXPECT_EQ(Shown(w->labKey), "Amin");
    // A key has at most seven sharps or flats, so 9 names no key and the display shows a question
    // mark instead of failing.
    emit ev.KeyChange(9, false);
    EXPECT_EQ(Shown(w->labKey), "?");
    emit ev.Reset(mmXG);
    EXPECT_EQ(Shown(w->labType), "XG");
    // 75 seconds are one minute and 15 seconds; the minutes are padded with a space to two places.
    w->LocatorChange(75, 3);
    EXPECT_EQ(Shown(w->labTime), " 1'15");
    EXPECT_EQ(Shown(w->labBars), "3");

    // lights[beat] is the one light of the four expected on for that beat. In 6/8 the count starts
    // over after three, so beats 3 to 5 use lights 0 to 2 again; in 2/2 and 3/1 both reported
    // beats use light 0.
    struct Case {
        int num, den;
        std::vector<int> lights;
    } cases[] = {{6, 8, {0, 1, 2, 0, 1, 2}}, {2, 2, {0, 0}}, {3, 4, {0, 1, 2}}, {3, 1, {0, 0}}};
    for (const Case& c : cases) {
        emit ev.TimeChange(c.num, c.den);
        EXPECT_EQ(Shown(w->labMeter), std::to_string(c.num) + "/" + std::to_string(c.den));
        for (std::size_t beat = 0; beat < c.lights.size(); ++beat) {
            emit ev.Beat(int(beat));
            for (int led = 0; led < 4; ++led)
                EXPECT_EQ(w->Led[led]->isVisibleTo(w->pnlDisplay), led == c.lights[beat])
                    << c.num << "/" << c.den << " beat " << beat << " light " << led;
            emit ev.BeatOff();
        }
    }
    for (QWidget* led : w->Led)
        EXPECT_FALSE(led->isVisibleTo(w->pnlDisplay));

    // A long marker is cut to the panel; a wider window shows more of it.
    const std::string marker(200, 'm');
    emit ev.Marker(marker);
    const QString narrow = w->pnlMarker->text();
    EXPECT_TRUE(narrow.endsWith("..."));
    w->resize(w->width() + 200, w->height());
    QApplication::processEvents();
    EXPECT_GT(w->pnlMarker->text().size(), narrow.size());
    // The whole marker is kept beside the shortened label. Without it a wider window would have no
    // more text to show.
    EXPECT_EQ(w->MarkerText, marker);
}

TEST_F(PlayerPanel, TheLyricsReachTheFollowersAsACopyThatOutlivesTheNextLoad)
{
    // The handler overwrites this pointer at each load, so it follows the latest song. The copy
    // taken later in "first" is what keeps the earlier lyrics alive.
    std::shared_ptr<const TLyrics> kept;
    QObject::connect(w->SongEvents.get(), &TSongEvents::LyricsLoaded,
                     [&](const std::shared_ptr<const TLyrics>& l) { kept = l; });
    std::vector<TMidiFile*> loaded;
    QObject::connect(w->SongEvents.get(), &TSongEvents::SongLoaded, [&](TMidiFile* r) { loaded.push_back(r); });
    const std::string file = dir + "/sung.mid";
    {
        smf::File f;
        f.format = 0;
        smf::Track t;
        t.Meta(0, 0x05, "la ").NoteOn(0, 0, 60, 90).Meta(10, 0x05, "lu\r").NoteOff(10, 0, 60).End();
        f.tracks = {t};
        smf::WriteFile(file, f.Build());
    }
    auto rec = std::make_unique<TMidiFile>();
    rec->Init();
    rec->Path = dir;
    rec->Name = "sung.mid";
    // The catalogue takes over the record and the raw pointer only refers to it. After
    // DeleteReferences() at the end it must not be used again.
    TMidiFile* sung = w->Catalogue.Add(std::move(rec));
    // The new record needs a row before Play() can select it; otherwise its name would be passed
    // over silently.
    w->FillFileList();
    Play({"sung.mid"});
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->Bytes.begin(), kept->Bytes.end()), "la lu\r");
    EXPECT_EQ(loaded, std::vector<TMidiFile*>{sung});
    const auto first = kept;
    Play({"plain.mid"});
    EXPECT_EQ(std::string(first->Bytes.begin(), first->Bytes.end()), "la lu\r");
    // A song without lyrics is reported too, with an empty text, so followers drop the lines of
    // the song before.
    EXPECT_TRUE(kept->Bytes.empty());

    // Deleting a record takes its entries out of the playlist.
    Play({"sung.mid", "plain.mid"});
    w->Catalogue.DeleteReferences({sung});
    EXPECT_EQ(PlaylistNames(), std::vector<std::string>{"plain.mid"});
}

TEST_F(PlayerPanel, PlaylistsSaveAndOpenAndSaveAsNeedTwoEntries)
{
    Play({"plain.mid"});
    // Save is enabled or disabled when the pop-up opens. No menu is opened here, so the handler is
    // called directly, and again after the playlist has grown from one entry to three.
    w->PlayPopupPopup();
    EXPECT_FALSE(w->miSavePL->isEnabled());
    SelectRows({"gm.mid", "xg.mid"});
    w->miAddToList->trigger();
    w->PlayPopupPopup();
    EXPECT_TRUE(w->miSavePL->isEnabled());

    const std::string list = dir + "/My List.mpl";
    dialogAnswer = QString::fromStdString(list);
    w->miSavePLClick();
    EXPECT_EQ(dialogs.back().title.toStdString(), "Save Playlist As...");
    EXPECT_EQ(w->PlayListPath, dir + "/");
    EXPECT_TRUE(boxes.empty());
    w->miClearClick();
    EXPECT_EQ(w->Playlist.Count(), 0);
    w->miOpenPLClick();
    EXPECT_EQ(PlaylistNames(), (std::vector<std::string>{"plain.mid", "gm.mid", "xg.mid"}));
    EXPECT_EQ(w->PlayIndex(), -1); // nothing selected or loaded

    // The folder "none" does not exist, so saving and opening both fail. The failed open must
    // leave the three entries as they were.
    dialogAnswer = QString::fromStdString(dir + "/none/list.mpl");
    w->miSavePLClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to save the playlist file.");
    w->miOpenPLClick();
    EXPECT_EQ(boxes.back().text, "Unable to open or load the playlist file.");
    EXPECT_EQ(w->Playlist.Count(), 3);

    w->ShowinFilelist1Click();
    EXPECT_EQ(w->SelCombo->currentIndex(), 1);
    EXPECT_EQ(Names(w->Rows()), (std::vector<std::string>{"plain.mid", "gm.mid", "xg.mid"}));
}

TEST_F(PlayerPanel, MediaOnlyModeShrinksToThePanelAndComesBackWhereItWas)
{
    w->setGeometry(100, 80, 640, 420);
    QApplication::processEvents();
    const QRect full = w->geometry();
    w->MediaOnlyLeft = 30;
    w->MediaOnlyTop = 40;
    w->MediaOnlyWidth = 400;
    w->PnlMediaButtonClick();
    QApplication::processEvents();
    EXPECT_TRUE(w->MediaOnly);
    EXPECT_FALSE(w->menuBar()->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(w->StatusBar->isVisible());
    EXPECT_EQ(w->geometry(), QRect(30, 40, 400, w->PnlMedia->height()));
    // Equal limits fix the height to that of the panel, so only the width can be changed, down to
    // 150 pixels.
    EXPECT_EQ(w->minimumHeight(), w->maximumHeight());
    EXPECT_EQ(w->minimumWidth(), 150);
    w->move(60, 70);
    // Read back rather than assumed to be (60, 70), since the window system may have placed the
    // window elsewhere.
    const QPoint left = w->geometry().topLeft();
    w->PnlMediaButtonClick();
    QApplication::processEvents();
    EXPECT_FALSE(w->MediaOnly);
    EXPECT_EQ(w->geometry(), full);
    EXPECT_TRUE(w->menuBar()->isVisible());
    EXPECT_FALSE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->StatusBar->isVisible());
    // Again: the small window comes back where it was left, kept on screen.
    w->PnlMediaButtonClick();
    EXPECT_EQ(w->geometry().topLeft(), left);
    w->MediaOnlyLeft = -5000;
    w->PnlMediaButtonClick();
    w->PnlMediaButtonClick();
    EXPECT_GE(w->x(), 0);
}

TEST_F(PlayerPanel, TheSmallWindowKeepsItsPlaceWhenTheWindowSystemReportsAnotherAtOnce)
{
    // A window manager that takes the small window into a new frame may
    // report the frame's corner as its place right after the switch.
    w->setGeometry(100, 80, 640, 420);
    QApplication::processEvents();
    w->MediaOnlyLeft = 30;
    w->MediaOnlyTop = 40;
    w->MediaOnlyWidth = 400;
    w->PnlMediaButtonClick();
    QApplication::processEvents();
    ASSERT_EQ(w->geometry().topLeft(), QPoint(30, 40));
    w->windowHandle()->setPosition(0, 0); // as the window system reports it
    QApplication::processEvents();
    EXPECT_EQ(w->geometry().topLeft(), QPoint(30, 40));
    w->PnlMediaButtonClick();
    // The place reported from outside must not reach the stored values either, or the small window
    // would open at the corner next time.
    EXPECT_EQ(w->MediaOnlyLeft, 30);
    EXPECT_EQ(w->MediaOnlyTop, 40);
}

TEST_F(PlayerPanel, TheMixerStaysAboveTheWindowThroughTheMediaOnlySwitch)
{
    // The switch shows the window anew, on top of everything it owns; the
    // open mixer is put above it again each time.
    struct Raises : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Raising a widget sends it a ZOrderChange event, so this counts the raises. Returning
            // false lets the event go on to the mixer as usual.
            count += e->type() == QEvent::ZOrderChange;
            return false;
        }
    } raises;
    w->miMixerClick();
    TMixerDlg& mixer = w->MixerDlg();
    ASSERT_TRUE(mixer.isVisible());
    // Installed after the mixer was opened, so only raises caused by the switches count: one on
    // entering media-only mode and a second on leaving it.
    mixer.installEventFilter(&raises);
    w->PnlMediaButtonClick();
    EXPECT_EQ(raises.count, 1);
    w->PnlMediaButtonClick();
    EXPECT_EQ(raises.count, 2);
    EXPECT_TRUE(mixer.isVisible());
    mixer.removeEventFilter(&raises);
}

TEST_F(PlayerPanel, MidiOptionsWriteOnOkNothingOnCancelAndLearnFromTheInput)
{
    ASSERT_TRUE(w->Player->OpenInput(int(kTestInputId)));
    // Takes a copy of all 128 entries of the player's drum map, so that one comparison shows
    // whether Cancel left it untouched.
    const auto map = [&] {
        std::vector<int> m;
        for (int n = 0; n < 128; ++n)
            m.push_back(w->Player->DrumMap(n));
        return m;
    };
    const std::vector<int> before = map();
    // Cancel after Clear Map and a type choice: only the type per device stays.
    QTimer::singleShot(0, [&] {
        // This runs inside the modal dialog: miMidiClick() returns only once the dialog is closed,
        // so the timer has to be set before the call. By the time it fires, the window exists and
        // can be found.
        TMidiDlg* d = w->Windows.Find<TMidiDlg>();
        d->DrumMap[5] = 9;
        d->Button1->click();
        d->Tabs1->setCurrentIndex(0);
        d->MidiOutCombo->setCurrentIndex(1);
        d->TypeGroup->button(3)->click();
        d->CancelBtn->click();
    });
    w->miMidiClick();
    EXPECT_EQ(map(), before);
    EXPECT_EQ(w->SynthHistory[1], 3);
    EXPECT_EQ(w->MidiOutDev, -1);

    // OK: learnt notes, the drum channel shown as 10 stored as 9, values
    // limited to their ranges.
    QTimer::singleShot(0, [&] {
        TMidiDlg* d = w->Windows.Find<TMidiDlg>();
        d->Tabs1->setCurrentIndex(2);
        // The focus decides where a learnt note goes, so it is set before each note is injected.
        d->edNote1->setFocus();
        InjectMidiInput(0x7F2A99); // Note On, note 42, channel 10
        WaitMidiInputIdle();
        // The wait also runs the event loop, which brings the note into the field. If it times out
        // the script still goes on to OK, so the test fails in the checks below instead of hanging
        // in the dialog.
        QTest::qWaitFor([&] { return d->edNote1->text() == "42"; }, 2000);
        d->edVol2->setText("300");
        d->Tabs1->setCurrentIndex(1);
        d->DrumGrid->setFocus();
        d->DrumGrid->setCurrentCell(0, 0);
        InjectMidiInput(0x402690); // note 38 moves the grid to its row
        WaitMidiInputIdle();
        QTest::qWaitFor([&] { return d->DrumGrid->currentRow() == 38; }, 2000);
        // The column decides what a note does: in column 0 it moves to the row of that note, in
        // column 1 it becomes the value the current row is mapped to.
        d->DrumGrid->setCurrentCell(38, 1);
        InjectMidiInput(0x402890); // note 40 is mapped to 38
        WaitMidiInputIdle();
        QTest::qWaitFor([&] { return d->DrumMap[38] == 40; }, 2000);
        d->udDrumChannel->setValue(10);
        d->OKBtn->click();
    });
    w->miMidiClick();
    EXPECT_EQ(w->Player->MetroNote(), 42);
    EXPECT_EQ(w->Player->MetroVol2(), 127);
    EXPECT_EQ(w->Player->DrumMap(38), 40);
    EXPECT_EQ(w->Player->DrumChannel(), 9);
    // The dialog no longer follows the input once it is closed.
    InjectMidiInput(0x7F3099);
    WaitMidiInputIdle();
    QApplication::processEvents();
    EXPECT_EQ(w->Windows.Find<TMidiDlg>()->edNote1->text().toStdString(), "42");
}

} // namespace
} // namespace tcr::test
