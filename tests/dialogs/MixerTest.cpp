// The mixer window on the recording output: faders send the channel
// volume, mute and solo switch the player's channels, the master bars set
// the player, and Store and Recall keep a song's mix in its record.
#include "dialogs/Mixer.h"

#include "catalogue/MidiFile.h"
#include "controls/Slider.h"
#include "dialogs/Help.h"
#include "dialogs/MixerRules.h"
#include "platform/core/IniFile.h"
#include "tests/support/PlayerRig.h"
#include "tests/support/TempDir.h"
#include "tests/support/WidgetTest.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tcr {
namespace {

using test::RecordedShorts;
using test::Short;

// Drives a real mixer window and looks at three results: the messages on the recording output, the
// player's state and the host callbacks. The fixture builds the player first, then a mixer whose
// host points at that player and at the program array. Tests act through mouse events, Qt slider
// actions or the dialog's own methods. Channel sets are compared as 16-bit masks with bit n for
// channel n. The tests clear recorded messages or callback ticks before a step when earlier ones
// would spoil the comparison.
class MixerTest : public test::PlayerRig {
protected:
    void SetUp() override
    {
        PlayerRig::SetUp();
        OpenRecording();
        player->SetDrumChannel(9);
        TMixerHost host;
        host.Player = player.get();
        // The mixer gets the address of the array, so a test can change a program after the window
        // has been built.
        host.ChannelPrograms = &programs;
        // With the melody on channel 3 and the drums on 9, muting either of these channels is
        // reported by its own callback.
        host.MelodyChannel = [] { return 3; };
        host.MelodyMuted = [this](bool m) { ticks.push_back(std::string("melody ") + (m ? "on" : "off")); };
        host.DrumsMuted = [this](bool m) { ticks.push_back(std::string("drums ") + (m ? "on" : "off")); };
        host.ApplyMetronome = [this] { ++metronomeRules; };
        host.TempoChanged = [this](double t) { tempos.push_back(t); };
        host.KeyReset = [this] { ++keyResets; };
        host.Closed = [this] { ++closed; };
        mixer = std::make_unique<TMixerDlg>(std::move(host));
        // Anything sent while the recording opened and the window was built is dropped, so tests
        // count only their own messages.
        ClearRecordedMidiMessages();
    }
    void TearDown() override
    {
        // The mixer goes first because its host holds a plain pointer to the rig's player.
        mixer.reset();
        PlayerRig::TearDown();
    }

    // Clicks a slider's groove above its thumb, as the user does.
    void ClickAbove(TSlider* s)
    {
        // One pixel below the top edge is in the groove, clear of the thumb as long as the value
        // is not near its maximum.
        const QPoint p(s->width() / 2, 1);
        test::SendMouse(s, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        test::SendMouse(s, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    void Press(QToolButton* b, Qt::MouseButton button)
    {
        // The middle of the button is hit; the caller's choice of mouse button decides between
        // mute and solo.
        const QPoint p(b->width() / 2, b->height() / 2);
        test::SendMouse(b, QEvent::MouseButtonPress, p, button, button);
        test::SendMouse(b, QEvent::MouseButtonRelease, p, button, Qt::NoButton);
    }
    std::string Captions() const
    {
        // Joins the sixteen captions in channel order, so the place of an "S" in the string is the
        // number of the soloed channel.
        std::string s;
        for (QToolButton* b : mixer->SpeedButtons)
            s += b->text().toStdString();
        return s;
    }
    std::uint16_t PlayingChannels() const
    {
        // Asks the player itself, which makes this the independent counterpart of ButtonsDown: a
        // button that changes without its channel shows up as a difference.
        std::uint16_t m = 0;
        for (int n = 0; n < 16; ++n)
            if (player->ChannelOn(n))
                m |= std::uint16_t(1u << n);
        return m;
    }
    std::uint16_t ButtonsDown() const
    {
        // A checked button means a sounding channel, so the mask can be compared directly with
        // PlayingChannels.
        std::uint16_t m = 0;
        for (int n = 0; n < 16; ++n)
            if (mixer->SpeedButtons[n]->isChecked())
                m |= std::uint16_t(1u << n);
        return m;
    }

    std::array<std::uint8_t, 16> programs{};
    std::unique_ptr<TMixerDlg> mixer;
    std::vector<std::string> ticks;
    std::vector<double> tempos;
    int metronomeRules = 0, keyResets = 0, closed = 0;
};

TEST_F(MixerTest, EveryFaderMoveSendsTheChannelVolumeAndProgramValuesSendNothing)
{
    for (int n = 0; n < 16; ++n) {
        ClearRecordedMidiMessages();
        ClickAbove(mixer->Sliders[n]);
        // One click in the groove moves the fader by ten, from the resting 100 to 110.
        EXPECT_EQ(mixer->Sliders[n]->Value(), 110);
        // A volume message is controller 7 on status 0xB0 plus the channel; channel 4 therefore
        // sends 0xB4, 7, 110.
        EXPECT_EQ(RecordedShorts(), std::vector<DWORD>{Short(std::uint8_t(0xB0 + n), 7, 110)}) << "channel " << n;
    }
    // A drag sends every value it passes.
    TSlider* s = mixer->Sliders[4];
    ClearRecordedMidiMessages();
    const QPoint thumb = s->ThumbRect().center();
    // The press lands on the thumb, so it starts a drag and does not page the fader as a groove
    // click would.
    test::SendMouse(s, QEvent::MouseButtonPress, thumb, Qt::LeftButton, Qt::LeftButton);
    test::MoveWithLeft(s, thumb + QPoint(0, 40));
    test::SendMouse(s, QEvent::MouseButtonRelease, thumb + QPoint(0, 40), Qt::LeftButton, Qt::NoButton);
    // One move yields one message; neither the press nor the release adds another.
    ASSERT_EQ(RecordedShorts().size(), 1u);
    EXPECT_EQ(RecordedShorts()[0], Short(0xB4, 7, std::uint8_t(s->Value())));
    EXPECT_LT(s->Value(), 110);

    ClearRecordedMidiMessages();
    // These calls tell the mixer about volumes set elsewhere. Sending them out again would echo
    // the song's own messages, so the recording must stay empty.
    mixer->ChannelVolume(2, 64);
    mixer->ChannelVolume(16, 1); // no such channel
    mixer->SynthReset();
    // The reset overrides the 64 set just before and puts the fader back at 100.
    EXPECT_EQ(mixer->Sliders[2]->Value(), 100);
    EXPECT_TRUE(RecordedShorts().empty());
}

TEST_F(MixerTest, MuteAndSoloSwitchTheChannels)
{
    Press(mixer->SpeedButtons[3], Qt::LeftButton);
    EXPECT_FALSE(player->ChannelOn(3));
    EXPECT_FALSE(mixer->SpeedButtons[3]->isChecked());
    // The callback carries the muted state, so "on" means that the melody is now silent.
    EXPECT_EQ(ticks, std::vector<std::string>{"melody on"});
    EXPECT_EQ(metronomeRules, 1);
    Press(mixer->SpeedButtons[3], Qt::LeftButton);
    EXPECT_TRUE(player->ChannelOn(3));

    // A right click solos channel 9, the drum channel.
    ticks.clear();
    // The solo starts with all the channels sounding, so fifteen of them have to be switched off
    // by this one click.
    Press(mixer->SpeedButtons[9], Qt::RightButton);
    EXPECT_EQ(PlayingChannels(), 1u << 9);
    EXPECT_EQ(ButtonsDown(), 1u << 9);
    EXPECT_EQ(Captions(), "MMMMMMMMMSMMMMMM");
    // Both callbacks report after a solo: channel 3 has become mute, while the drum channel is the
    // one still heard.
    EXPECT_EQ(ticks, (std::vector<std::string>{"melody on", "drums off"}));
    // Any left click then unmutes all sixteen.
    Press(mixer->SpeedButtons[0], Qt::LeftButton);
    // The click on button 0 ends the solo instead of toggling channel 0, which would have left
    // only two channels playing.
    EXPECT_EQ(PlayingChannels(), 0xFFFF);
    EXPECT_EQ(ButtonsDown(), 0xFFFF);
    EXPECT_EQ(Captions(), std::string(16, 'M'));

    // The mute menu's way in, and a channel outside 0..15.
    mixer->SetChannelMute(9, true);
    EXPECT_FALSE(player->ChannelOn(9));
    EXPECT_EQ(ticks.back(), "drums on");
    // Numbers outside 0..15 must be ignored, because they would index past the sixteen buttons.
    mixer->SetChannelMute(16, true);
    mixer->SetChannelMute(-1, true);
    mixer->UnmuteAll();
    EXPECT_EQ(PlayingChannels(), 0xFFFF);
}

TEST_F(MixerTest, MasterBarsSetThePlayerWithinTheirRanges)
{
    EXPECT_EQ(mixer->Volume->minimum(), 0);
    EXPECT_EQ(mixer->Volume->maximum(), 127);
    EXPECT_EQ(mixer->ScrollTempo->minimum(), 25);
    EXPECT_EQ(mixer->ScrollTempo->maximum(), 200);
    // Bar position 125 is tempo 100, the normal speed, since the two add up to 225.
    EXPECT_EQ(mixer->ScrollTempo->value(), 125);
    EXPECT_EQ(mixer->ScrollTrans->minimum(), -24);
    EXPECT_EQ(mixer->ScrollTrans->maximum(), 24);

    // The tempo applies at every change, snapped to 100 between 90 and 110.
    mixer->ScrollTempo->setValue(120);
    // Position 120 means 105, which lies in the snapping range and therefore plays at 100.
    EXPECT_EQ(mixer->LabTempo->text(), "100%");
    EXPECT_EQ(player->TempoScale(), 100);
    mixer->ScrollTempo->setValue(100);
    EXPECT_EQ(mixer->LabTempo->text(), "125%");
    EXPECT_EQ(player->TempoScale(), 125);
    mixer->ScrollTempo->setValue(25);
    EXPECT_EQ(player->TempoScale(), 200);
    // Qt limits the position to the maximum of 200 first, and 225 - 200 gives 25.
    mixer->ScrollTempo->setValue(1000);
    EXPECT_EQ(player->TempoScale(), 25);
    // One callback came for each of the four changes, the one that snapped to 100 included.
    EXPECT_EQ(tempos.size(), 4u);
    EXPECT_EQ(tempos.back(), player->Tempo());

    // Volume and transposition follow the label at once and reach the
    // player when the user's action ends.
    mixer->Volume->setValue(27);
    EXPECT_EQ(mixer->VolLab->text(), "100");
    // setValue changes the label only; the player keeps its 127 until a slider action arrives.
    EXPECT_EQ(player->Volume(), 127);
    mixer->Volume->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // A single step is two positions: 27 becomes 29, and 127 - 29 is 98.
    EXPECT_EQ(mixer->VolLab->text(), "98");
    EXPECT_EQ(player->Volume(), 98);
    mixer->Volume->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(player->Volume(), 0);

    mixer->ScrollTrans->setValue(5);
    EXPECT_EQ(mixer->LabTrans->text(), "-05");
    EXPECT_EQ(player->Transpose(), 0);
    mixer->ScrollTrans->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Here a single step is one position: 5 becomes 6, which transposes by -6. The key reset comes
    // with the change that reaches the player.
    EXPECT_EQ(player->Transpose(), -6);
    EXPECT_EQ(keyResets, 1);
    mixer->ScrollTrans->setValue(-12);
    EXPECT_EQ(mixer->LabTrans->text(), "+12");
    // A drag applies at its release.
    mixer->ScrollTrans->setSliderDown(true);
    // With the slider held down, this moves the thumb as a drag would. The player must still have
    // -6 until the release below.
    mixer->ScrollTrans->setSliderPosition(-20);
    mixer->ScrollTrans->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(player->Transpose(), -6);
    mixer->ScrollTrans->setSliderDown(false);
    EXPECT_EQ(player->Transpose(), 20);
    EXPECT_EQ(mixer->LabTrans->text(), "+20");

    mixer->SynthReset();
    EXPECT_EQ(mixer->VolLab->text(), "127");
    EXPECT_EQ(mixer->LabTrans->text(), "+00");
    EXPECT_EQ(player->Transpose(), 20); // a reset sends nothing

    mixer->BtnResetClick();
    EXPECT_EQ(player->Transpose(), 0);
    EXPECT_EQ(player->Volume(), 127);
    EXPECT_EQ(player->TempoScale(), 100);
    EXPECT_EQ(mixer->LabTempo->text(), "100%");
}

TEST_F(MixerTest, StoreAndRecallKeepASongsMixAndADamagedRecordIsClamped)
{
    TMidiFile song;
    song.Init();
    EXPECT_FALSE(mixer->BtnStore->isEnabled());
    // Nothing to store into or recall from: nothing changes.
    mixer->BtnStoreClick();
    // Moves the bar off its normal place, so that a recall without a record would be noticed if it
    // reset anything.
    mixer->ScrollTempo->setValue(120);
    mixer->BtnRecallClick();
    EXPECT_EQ(mixer->ScrollTempo->value(), 120);

    mixer->SetTarget(&song);
    EXPECT_TRUE(mixer->BtnStore->isEnabled());
    EXPECT_TRUE(mixer->BtnRecall->isEnabled());
    mixer->SetChannelMute(1, true);
    mixer->SetChannelMute(15, true);
    // These two setValue calls do not reach the player, so Store has to read the bars themselves:
    // position 5 is stored as -5, position 37 as volume 90.
    mixer->ScrollTrans->setValue(5);
    mixer->Volume->setValue(37);
    mixer->BtnStore->click();
    // Muted channels are clear bits: without bits 1 and 15 the mask is 0x7FFD.
    EXPECT_EQ(song.Channels, 0xFFFF & ~(1u << 1) & ~(1u << 15));
    EXPECT_EQ(song.Transpose, -5);
    EXPECT_EQ(song.Tempo, 105); // the bar's value, not the 100 it plays at
    EXPECT_EQ(song.Volume, 90);

    // The reset takes the window away from the stored mix, so the checks after Recall cannot pass
    // on leftover state.
    mixer->BtnResetClick();
    EXPECT_EQ(PlayingChannels(), 0xFFFF);
    mixer->BtnRecall->click();
    EXPECT_EQ(PlayingChannels(), song.Channels);
    EXPECT_EQ(ButtonsDown(), song.Channels);
    // The stored 105 puts the bar back at 225 - 105 = 120, though the player still runs at the
    // snapped 100.
    EXPECT_EQ(mixer->ScrollTempo->value(), 120);
    EXPECT_EQ(player->TempoScale(), 100);
    EXPECT_EQ(mixer->ScrollTrans->value(), 5);
    EXPECT_EQ(player->Transpose(), -5);
    EXPECT_EQ(mixer->Volume->value(), 37);
    EXPECT_EQ(player->Volume(), 90);

    // A damaged catalogue hands the player nothing above a data byte.
    song.Transpose = 100;
    song.Volume = 300;
    song.Tempo = -7;
    mixer->BtnRecallClick();
    // Each field goes to its nearer limit: 100 becomes 24, 300 becomes 127, and a tempo of -7
    // becomes 25.
    EXPECT_EQ(player->Transpose(), 24);
    EXPECT_EQ(mixer->LabTrans->text(), "+24");
    EXPECT_EQ(player->Volume(), 127);
    EXPECT_EQ(mixer->VolLab->text(), "127");
    EXPECT_EQ(player->TempoScale(), 25);
    // Only long messages are searched, and the loop leaves out their first and last bytes, the
    // framing of a system exclusive message, which may exceed 127.
    for (const auto& m : RecordedMidiMessages())
        for (std::size_t i = 1; m.isLong && i + 1 < m.bytes.size(); ++i)
            EXPECT_LE(m.bytes[i], 127);

    // A record in its default state recalls the defaults.
    song.Init();
    song.Transpose = 0;
    mixer->BtnRecallClick();
    EXPECT_EQ(PlayingChannels(), 0xFFFF);
    // The defaults as bar positions: tempo 100 is at 125, and volume 127 is at 0.
    EXPECT_EQ(mixer->ScrollTempo->value(), 125);
    EXPECT_EQ(mixer->ScrollTrans->value(), 0);
    EXPECT_EQ(mixer->Volume->value(), 0);

    // Detaching the record disables the buttons again; the mixer keeps only a pointer to a song it
    // does not own.
    mixer->SetTarget(nullptr);
    EXPECT_FALSE(mixer->BtnRecall->isEnabled());
}

TEST_F(MixerTest, ProgramStripNamesGroupsAndDrumKitsOfTheDrumChannel)
{
    programs[0] = 0;
    programs[1] = 33;
    programs[9] = 25;
    // Channels 9 and 10 share program 25, so only the drum setting can make their texts differ: 25
    // / 8 is 3, "Guitar", but as a kit it is "Tr808".
    programs[10] = 25;
    EXPECT_EQ(mixer->ProgramText(0), "Piano");
    EXPECT_EQ(mixer->ProgramText(1), "Bass");
    EXPECT_EQ(mixer->ProgramText(9), "Tr808");
    EXPECT_EQ(mixer->ProgramText(10), "Guitar");
    // The drum channel is asked for at each call, so the two names swap without rebuilding the
    // window.
    player->SetDrumChannel(10);
    EXPECT_EQ(mixer->ProgramText(9), "Guitar");
    EXPECT_EQ(mixer->ProgramText(10), "Tr808");
    EXPECT_EQ(mixer->ProgramText(16), "");
    // The strip draws without reaching past its cells.
    mixer->PaintProgramGroups();
    const QImage strip = test::Grab(mixer->bvProg);
    EXPECT_EQ(strip.width(), 397);
}

TEST_F(MixerTest, ThePlaceIsKeptOnTheScreenHelpAndClosing)
{
    test::TempDir dir;
    // Both coordinates lie far off the screen, one on each side, so both directions of the limit
    // are tried.
    test::WriteAll(dir / "tcr95.ini", "[Mixer]\r\nLeft=-5000\r\nTop=99999\r\n");
    {
        const TIniFile ini(dir / "tcr95.ini");
        mixer->Load(ini);
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(mixer->pos().x(), screen.left());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the frame's
    // height is taken off.
    EXPECT_EQ(mixer->pos().y(), screen.bottom() + 1 - mixer->frameGeometry().height());
    mixer->move(40, 50);
    {
        TIniFile ini(dir / "tcr95.ini");
        mixer->Save(ini);
    }
    // Saving replaces the two old values in place and keeps the CRLF line ends.
    EXPECT_EQ(test::ReadAll(dir / "tcr95.ini"), "[Mixer]\r\nLeft=40\r\nTop=50\r\n");

    int help = -1;
    const THelpHandler previous = SetHelpHandler([&help](int context) { help = context; });
    mixer->Button1->click();
    // The handler refers to the local variable help, so it has to be taken out before the test
    // returns.
    SetHelpHandler(previous);
    EXPECT_EQ(help, 53);

    mixer->show();
    mixer->CloseBtn->click();
    EXPECT_FALSE(mixer->isVisible());
    EXPECT_EQ(closed, 1);
}

} // namespace
} // namespace tcr
