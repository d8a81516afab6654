// The mixer and the karaoke window inside the program: they follow the
// loaded song and the player's reports, Store and Recall keep a song's mix
// in its record (which is let go before it is freed), the mute menu and
// the window commands, the karaoke pop-up, and Save Lyrics.
#include "AppFixture.h"

#include "app/PlayerEvents.h"
#include "app/SongEvents.h"
#include "controls/Slider.h"
#include "controls/clrlabel.h"
#include "dialogs/Lyric.h"
#include "dialogs/Mixer.h"
#include "midi/Midiplay.h"
#include "tests/support/SmfWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/WidgetTest.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace tcr::test {
namespace {

// A karaoke song: four syllables on two lines and a long last line (a song
// is a karaoke song from 100 lyric bytes up).
void WriteSungSong(const std::string& file)
{
    smf::File f;
    f.format = 0;
    f.division = 96;
    smf::Track t;
    t.Tempo(0, 500000).TimeSig(0, 4, 2);
    t.Meta(0, 0x05, "Hel").NoteOn(0, 0, 60, 90).Meta(48, 0x05, "lo\r").NoteOff(48, 0, 60);
    t.Meta(0, 0x05, "\x81t\xE9").Meta(48, 0x05, "st\r\t").Meta(48, 0x05, std::string(100, 'a')).End(48);
    f.tracks = {t};
    smf::WriteFile(file, f.Build());
}

class MixerKaraoke : public AppTest {
protected:
    std::unique_ptr<TMainTunecrate> w;
    std::string dir;

    void SetUp() override
    {
        AppTest::SetUp();
        dir = program.path().toStdString() + "/songs";
        QDir().mkpath(QString::fromStdString(dir));
        WriteSungSong(dir + "/first.kar");
        WriteSungSong(dir + "/second.kar");
        const std::string db = ProgramFile("songs.dat");
        WriteDatabase(db, {
                              {dir.c_str(), "first.kar", "Anna", "First", "", "", 100, 10, 0},
                              {dir.c_str(), "second.kar", "Bert", "Second", "", "", 100, 10, 0},
                          });
        w = Start({QString::fromStdString(db)});
        w->Player->OpenOutput(int(kRecordingOutputId));
        boxes.clear();
        // Both entries in the playlist, nothing loaded yet.
        w->FileList->selectAll();
        w->miAddToList->trigger();
        ASSERT_EQ(w->Playlist.Count(), 2);
    }
    void TearDown() override
    {
        if (w) {
            w->Player->Stop(false);
            w->QuitNoSave = true;
            w->close();
            w.reset();
        }
        AppTest::TearDown();
    }

    TMidiFile* Entry(int i) const { return w->Playlist.ObjectAs<TMidiFile>(i); }
    // Loads an entry as a choice in the playlist does, without playing it.
    void Load(int i)
    {
        w->SelectEntry(i);
        ASSERT_TRUE(w->PlayComboChange());
    }
    TMixerDlg& Mixer() { return w->MixerDlg(); }
    TLyricDlg& Karaoke() { return w->LyricDlg(); }
    std::uint16_t PlayingChannels() const
    {
        std::uint16_t m = 0;
        for (int n = 0; n < 16; ++n)
            if (w->Player->ChannelOn(n))
                m |= std::uint16_t(1u << n);
        return m;
    }
};

TEST_F(MixerKaraoke, BothWindowsExistHiddenFromTheStart)
{
    EXPECT_NE(w->Windows.Find<TMixerDlg>(), nullptr);
    EXPECT_NE(w->Windows.Find<TLyricDlg>(), nullptr);
    EXPECT_FALSE(Mixer().isVisible());
    EXPECT_FALSE(Karaoke().isVisible());
    // The mixer is a tool window of the main window, which it stays above.
    EXPECT_EQ(Mixer().parentWidget(), w.get());
    EXPECT_EQ(Mixer().windowType(), Qt::Tool);
    EXPECT_FALSE(Mixer().BtnStore->isEnabled());
}

TEST_F(MixerKaraoke, StoreAndRecallKeepEachSongsMixThroughTheLoads)
{
    Load(0);
    EXPECT_EQ(Mixer().Target(), Entry(0));
    EXPECT_TRUE(Mixer().BtnRecall->isEnabled());
    Mixer().SetChannelMute(2, true);
    Mixer().ScrollTrans->setValue(5);
    Mixer().ScrollTempo->setValue(100);
    Mixer().Volume->setValue(27);
    Mixer().BtnStore->click();
    EXPECT_EQ(Entry(0)->Channels, 0xFFFB);
    EXPECT_EQ(Entry(0)->Transpose, -5);
    EXPECT_EQ(Entry(0)->Tempo, 125);
    EXPECT_EQ(Entry(0)->Volume, 100);

    // The other song brings its own (default) mix along.
    Load(1);
    EXPECT_EQ(Mixer().Target(), Entry(1));
    EXPECT_EQ(PlayingChannels(), 0xFFFF);
    EXPECT_EQ(w->Player->Transpose(), 0);
    EXPECT_EQ(w->Player->TempoScale(), 100);
    EXPECT_EQ(w->Player->Volume(), 127);

    // The first one sounds as it was stored.
    Load(0);
    EXPECT_EQ(PlayingChannels(), 0xFFFB);
    EXPECT_EQ(w->Player->Transpose(), -5);
    EXPECT_EQ(w->Player->TempoScale(), 125);
    EXPECT_EQ(w->Player->Volume(), 100);
    EXPECT_EQ(w->labKey->text(), "Cmaj"); // the key display starts again

    // A damaged record is recalled within the player's ranges.
    Entry(1)->Transpose = 100;
    Entry(1)->Volume = 300;
    Load(1);
    EXPECT_EQ(w->Player->Transpose(), 24);
    EXPECT_EQ(w->Player->Volume(), 127);

    Mixer().BtnResetClick();
    EXPECT_EQ(w->Player->Transpose(), 0);
    EXPECT_EQ(PlayingChannels(), 0xFFFF);
}

TEST_F(MixerKaraoke, AStoredMixStillSoundsAfterTheResetThatStartsItsSong)
{
    // A GM synthesizer reset at every start, which takes the synthesizer
    // back to full volume and no transposition.
    w->ResetMode = 1;
    w->ApplyResetMode();
    w->Player->SetSynth(1);
    Entry(0)->Volume = 100;
    Entry(0)->Transpose = -5;
    Load(0);
    ClearRecordedMidiMessages();
    w->StartSong();

    const std::vector<RecordedMidiMessage> sent = RecordedMidiMessages();
    const std::vector<std::uint8_t> gm{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const std::vector<std::uint8_t> volume{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 100, 0xF7};
    auto first = [&](auto is) {
        for (std::size_t i = 0; i < sent.size(); ++i)
            if (is(sent[i]))
                return int(i);
        return -1;
    };
    const int reset = first([&](const RecordedMidiMessage& m) { return m.isLong && m.bytes == gm; });
    const int afterReset = reset + 1;
    ASSERT_GE(reset, 0);
    auto after = [&](auto is) {
        for (std::size_t i = std::size_t(afterReset); i < sent.size(); ++i)
            if (is(sent[i]))
                return true;
        return false;
    };
    EXPECT_TRUE(after([&](const RecordedMidiMessage& m) { return m.isLong && m.bytes == volume; }));
    // Coarse tuning of channel 1 to 64 - 5.
    EXPECT_TRUE(after([](const RecordedMidiMessage& m) { return !m.isLong && m.msg == (0xB0u | 6u << 8 | 59u << 16); }));
    EXPECT_EQ(w->Player->Volume(), 100);
    EXPECT_EQ(w->Player->Transpose(), -5);
    EXPECT_EQ(Mixer().VolLab->text(), "100");
    EXPECT_EQ(Mixer().LabTrans->text(), "-05");
}

TEST_F(MixerKaraoke, TheStoreTargetIsLetGoBeforeItsRecordIsFreed)
{
    Load(0);
    w->Catalogue.DeleteReferences({Entry(0)});
    EXPECT_EQ(Mixer().Target(), nullptr);
    EXPECT_FALSE(Mixer().BtnStore->isEnabled());
    Mixer().BtnStoreClick(); // nothing to write into
    Mixer().BtnRecallClick();

    Load(0); // the second song, now the only entry
    EXPECT_NE(Mixer().Target(), nullptr);
    w->miClearClick();
    EXPECT_EQ(Mixer().Target(), nullptr);
    EXPECT_FALSE(Mixer().BtnRecall->isEnabled());

    // Opening another database (every record freed) lets go as well.
    w->FileList->selectAll();
    w->miAddToList->trigger();
    Load(0);
    w->Catalogue.Clear();
    EXPECT_EQ(Mixer().Target(), nullptr);
}

TEST_F(MixerKaraoke, StoreAndRecallWaitForAnEntryAfterAPlaylistIsOpened)
{
    Load(0);
    const std::string list = dir + "/both.mpl";
    dialogAnswer = QString::fromStdString(list);
    w->miSavePLClick();
    w->miOpenPLClick();
    ASSERT_EQ(w->PlayIndex(), -1); // the opened list has no entry chosen
    EXPECT_FALSE(Mixer().BtnStore->isEnabled());
    EXPECT_FALSE(Mixer().BtnRecall->isEnabled());
    Mixer().Volume->setValue(27);
    Mixer().BtnStoreClick();
    EXPECT_EQ(Entry(0)->Volume, 127);

    // Choosing an entry of the opened list gives the buttons their record.
    Load(1);
    EXPECT_EQ(Mixer().Target(), Entry(1));
    EXPECT_TRUE(Mixer().BtnStore->isEnabled());
}

TEST_F(MixerKaraoke, ThePlayersReportsMoveTheFadersAndNameThePrograms)
{
    TPlayerEvents& ev = *w->PlayerEvents;
    emit ev.ChanVol(4, 64);
    EXPECT_EQ(Mixer().Sliders[4]->Value(), 64);
    emit ev.ProgChange(1, 33);
    emit ev.ProgChange(9, 25);
    EXPECT_EQ(Mixer().ProgramText(1), "Bass");
    EXPECT_EQ(Mixer().ProgramText(9), "Tr808");

    // A synthesizer reset puts the faders and programs back, unless the
    // player drives no synthesizer.
    Mixer().Volume->setValue(40);
    w->Player->SetSynth(0);
    emit ev.Reset(mmGM);
    EXPECT_EQ(Mixer().Sliders[4]->Value(), 64);
    w->Player->SetSynth(1);
    emit ev.Reset(mmGM);
    EXPECT_EQ(Mixer().Sliders[4]->Value(), 100);
    EXPECT_EQ(Mixer().ProgramText(1), "Piano");
    EXPECT_EQ(Mixer().Volume->value(), 0);
    EXPECT_EQ(Mixer().VolLab->text(), "127");

    // The tempo bar shows the scaled tempo in the main window's display.
    emit ev.TempoChange(120.0);
    Mixer().ScrollTempo->setValue(75); // 150 %
    EXPECT_EQ(w->labTempo->text().toStdString(), std::to_string(int(w->Player->Tempo() * 1.5)));
}

TEST_F(MixerKaraoke, TheMuteMenuAndTheWindowCommands)
{
    w->MelodyChannel = 3;
    w->MetroWhen = 1;
    w->miMuteMelody->trigger();
    EXPECT_FALSE(w->Player->ChannelOn(3));
    EXPECT_TRUE(w->miMuteMelody->isChecked());
    EXPECT_FALSE(Mixer().SpeedButtons[3]->isChecked());
    w->miMuteMelody->trigger();
    EXPECT_TRUE(w->Player->ChannelOn(3));
    EXPECT_FALSE(w->miMuteMelody->isChecked());

    // Muting the drums starts the metronome of rule 1, unmuting stops it.
    w->miMuteDrums->trigger();
    EXPECT_FALSE(w->Player->ChannelOn(9));
    EXPECT_TRUE(w->miMuteDrums->isChecked());
    EXPECT_TRUE(w->Player->Metronome());
    w->miMuteMelody->trigger();
    w->miUnmuteAll->trigger();
    EXPECT_EQ(PlayingChannels(), 0xFFFF);
    EXPECT_FALSE(w->miMuteDrums->isChecked());
    EXPECT_FALSE(w->Player->Metronome());

    // Options > Mixer Window toggles the window and its tick; closing the
    // window removes the tick; a double click on the icon shows it.
    w->miMixer->trigger();
    EXPECT_TRUE(Mixer().isVisible());
    EXPECT_TRUE(w->miMixer->isChecked());
    w->miMixer->trigger();
    EXPECT_FALSE(Mixer().isVisible());
    EXPECT_FALSE(w->miMixer->isChecked());
    w->miMixer->trigger();
    Mixer().CloseBtn->click();
    EXPECT_FALSE(w->miMixer->isChecked());
    QTest::mouseDClick(w->PaintBox, Qt::LeftButton);
    EXPECT_TRUE(Mixer().isVisible());
    EXPECT_FALSE(w->miMixer->isChecked());

    w->miKaraoke->trigger();
    EXPECT_TRUE(Karaoke().isVisible());
}

TEST_F(MixerKaraoke, SyllablesPopTheKaraokeWindowUpUnlessItWasClosedOrPopUpIsOff)
{
    Load(0);
    TPlayerEvents& ev = *w->PlayerEvents;
    EXPECT_FALSE(Karaoke().isVisible());
    emit ev.Sybil(0, 3);
    EXPECT_TRUE(Karaoke().isVisible());
    EXPECT_EQ(Karaoke().Label1->Caption(), "Hello");
    EXPECT_EQ(Karaoke().Label2->Caption(), QString::fromUtf8("\u0081t\u00E9st"));
    emit ev.Sybil(6, 3);
    EXPECT_EQ(Karaoke().Label1->Caption(), QString::fromUtf8("\u0081t\u00E9st"));
    EXPECT_EQ(TColorLabel::Split(Karaoke().Label1->Caption(), Karaoke().Label1->Start(), Karaoke().Label1->Size()).high,
              QString::fromUtf8("\u0081t\u00E9"));

    // Closed by the user: this song's syllables leave it closed.
    Karaoke().close();
    EXPECT_TRUE(w->KaraokeClosed);
    emit ev.Sybil(9, 3);
    EXPECT_FALSE(Karaoke().isVisible());
    // A song start clears the lines and the flag.
    w->StartSong();
    w->Player->Stop(false);
    EXPECT_FALSE(w->KaraokeClosed);
    EXPECT_EQ(Karaoke().Label1->Caption(), "");
    emit ev.Sybil(0, 3);
    EXPECT_TRUE(Karaoke().isVisible());

    // With Auto Popup off the window stays hidden but keeps up.
    Karaoke().hide();
    Karaoke().AutoPopup1->trigger();
    EXPECT_FALSE(w->KaraokeAutoPopup);
    emit ev.Sybil(6, 3);
    EXPECT_FALSE(Karaoke().isVisible());
    EXPECT_EQ(Karaoke().Label1->Caption(), QString::fromUtf8("\u0081t\u00E9st"));
}

TEST_F(MixerKaraoke, SaveLyricsWritesTheTextThroughAReplacementAndReportsAFailure)
{
    Load(0);
    EXPECT_TRUE(w->miSaveLyrics->isEnabled());
    w->LyricPath = program.path().toStdString() + "/";

    // Cancelled: nothing is written.
    dialogAnswer.reset();
    w->miSaveLyrics->trigger();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, FileDialogRequest::Save);
    EXPECT_EQ(dialogs[0].title, "Save Lyrics As...");
    EXPECT_EQ(dialogs[0].fileName, "first");
    EXPECT_EQ(dialogs[0].directory, program.path() + "/");
    EXPECT_EQ(dialogs[0].defaultSuffix, "txt");
    EXPECT_EQ(dialogs[0].filter, "Textfiles (*.txt)|*.txt|All Files (*.*)|*.*");

    const std::string out = dir + "/first.txt";
    WriteAll(out, "an older file");
    dialogAnswer = QString::fromStdString(out);
    w->miSaveLyrics->trigger();
    EXPECT_EQ(ReadAll(out), "Hello\r\n\x81t\xE9st\r\n" + std::string(100, 'a'));
    EXPECT_EQ(w->LyricPath, dir + "/");
    EXPECT_TRUE(boxes.empty());

    // A folder that is not there: reported, nothing left behind.
    dialogAnswer = QString::fromStdString(dir + "/none/first.txt");
    w->miSaveLyrics->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("none"), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(QDir(QString::fromStdString(dir + "/none")).exists());
}

TEST_F(MixerKaraoke, SaveLyricsWritesTheSongItNamesThoughTheNextOneLoadsMeanwhile)
{
    Load(0);
    const std::string out = dir + "/first.txt";
    // The song ends while the dialog is open and the next entry, one
    // without lyrics, is loaded.
    SetFileDialogHandler([&](const FileDialogRequest&) -> std::optional<QString> {
        w->SongEvents->SetLyrics(std::make_shared<TLyrics>());
        return QString::fromStdString(out);
    });
    w->miSaveLyrics->trigger();
    EXPECT_EQ(ReadAll(out), "Hello\r\n\x81t\xE9st\r\n" + std::string(100, 'a'));
}

TEST_F(MixerKaraoke, TheKaraokeWindowKeepsItsLookBesideTheSettingsFile)
{
    Karaoke().miOnTop->trigger();
    Karaoke().Fontsize21Click();
    w->QuitNoSave = true;
    w->close();
    w.reset();
    const std::string ini = (config.path() + "/karaoke.ini").toStdString();
    const std::string text = ReadAll(ini);
    EXPECT_NE(text.find("FontSize=16"), std::string::npos) << text;
    EXPECT_NE(text.find("StayOnTop=0"), std::string::npos) << text;
    // The main window's settings carry the mixer's place.
    EXPECT_NE(ReadAll(IniPath()).find("[Mixer]"), std::string::npos);
}

} // namespace
} // namespace tcr::test
