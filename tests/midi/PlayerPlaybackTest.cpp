// The player through midihook: transport, the timer's periods run by hand
// with the messages delivered to the player's windows, the input thru, and
// a song played end to end by the real timer thread.
#include "tests/support/PlayerRig.h"

#include <chrono>
#include <thread>

#include "midi/MidiOut.h"
#include "platform/core/StringList.h"

namespace tcr::test {
namespace {

using Clock = std::chrono::steady_clock;
using Transport = PlayerRig;

TEST_F(Transport, PlayWithoutSongOrWhilePlayingDoesNothing)
{
    // With no song loaded, Play returns without a report and without changing the state.
    player->Play();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(player->Playing());

    LoadSong({Ev(0, 0x90, 60, 100), Ev(480, 0x80, 60, 0)});
    // Loading makes reports of its own; they are cleared so that only those of Play are compared.
    log.clear();
    player->Play();
    EXPECT_EQ(log, (std::vector<std::string>{"PlayChange(1,0)", "PauseChange(0)"}));
    log.clear();
    player->Play();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(player->Playing());
    player->Stop(false);
}

TEST_F(Transport, StopOnAStoppedPlayerStillReports)
{
    // The true passed to Stop comes back as the second number of PlayChange. The reports are made
    // even though nothing was playing, and position and time read 0.
    player->Stop(true);
    EXPECT_EQ(log, (std::vector<std::string>{"BeatOff", "PlayChange(0,1)", "PauseChange(0)"}));
    EXPECT_EQ(player->CurrentBar(), 0);
    EXPECT_EQ(player->CurrentTime(), 0);
}

TEST_F(Transport, PauseTwiceResumesWhereItWas)
{
    // The note-off at tick 9600 keeps the song far from its end while the real timer runs between
    // the two Pause calls.
    LoadSong({Ev(0, 0x90, 60, 100), Ev(9600, 0x80, 60, 0)});
    OpenRecording();
    PlayByHand();
    SkipLeadIn();
    Tick(10);
    const std::int32_t now = player->ControlRecord().Now.load();
    const std::int32_t index = player->EventList().PlayIndex.load();
    // The rig leaves the player paused; resume, then pause again.
    log.clear();
    // Pause toggles. Resuming passes through the same reports as Play and then adds its own
    // PauseChange(0), hence the two in a row.
    player->Pause();
    EXPECT_EQ(log, (std::vector<std::string>{"PlayChange(1,0)", "PauseChange(0)", "PauseChange(0)"}));
    log.clear();
    player->Pause();
    EXPECT_EQ(log, (std::vector<std::string>{"BeatOff", "PauseChange(1)"}));
    EXPECT_TRUE(player->Playing());
    EXPECT_TRUE(player->Paused());
    EXPECT_EQ(player->ControlRecord().StartDelay.load(), 0); // no lead-in on resume
    // Position and index may have moved on, since the timer thread was running for a moment. What
    // must not happen is a jump back.
    EXPECT_GE(player->ControlRecord().Now.load(), now);
    EXPECT_GE(player->EventList().PlayIndex.load(), index);
    player->Stop(false);
}

TEST_F(Transport, PauseOnAStoppedPlayerThenPlaySortsTheList)
{
    // The later event is added first and loading leaves the list unsorted. The timer walks the
    // list by index, so Play has to sort it before the timers start.
    LoadSong({Ev(960, 0x80, 60, 0), Ev(0, 0x90, 60, 100)});
    EXPECT_FALSE(player->EventList().Sorted);
    // On a stopped player Pause only sets the paused state. The Play that follows clears it and
    // starts normally.
    player->Pause();
    EXPECT_FALSE(player->Playing());
    EXPECT_TRUE(player->Paused());
    player->Play();
    EXPECT_TRUE(player->EventList().Sorted);
    EXPECT_TRUE(player->Playing());
    EXPECT_FALSE(player->Paused());
    player->Stop(false);
}

TEST_F(Transport, SeekToTheStartAppliesTheSignaturesThere)
{
    // 0xFD is -3 as a signed byte, three flats, which is how the key is reported below. The song
    // starts in 4/4 at 120 beats per minute.
    LoadSong({Ev(0, 0x90, 60, 100), Ev(1920, ME_TEMPO, 0, 0, 250000),
              Ev(1920, ME_TIMESIG, 3, 4), Ev(1920, ME_KEYSIG, 0xFD, 0), Ev(9600, 0x80, 60, 0)});
    log.clear();
    player->SetCurrentTime(0);
    EXPECT_EQ(log, (std::vector<std::string>{"Tempo(120)", "Time(4/4)", "Key(0,0)"}));
    log.clear();
    player->SetCurrentBar(2); // one bar of 4/4, one of 3/4: tick 3360
    EXPECT_EQ(log, (std::vector<std::string>{"Tempo(240)", "Time(3/4)", "Key(-3,0)"}));
    EXPECT_EQ(player->CurrentBar(), 2);
    // Now counts tenths of ticks, so tick 3360 is stored as 33600.
    EXPECT_EQ(player->ControlRecord().Now.load(), 33600);
    EXPECT_FALSE(player->Playing()); // a stopped player stays stopped
}

TEST_F(Transport, SeekWhilePausedStaysPausedAndCountsBeatsOfTheSignature)
{
    // 6/8: the timer's beat is an eighth, 240 ticks at Division 480.
    LoadSong({Ev(0, 0x90, 60, 100), Ev(1440 * 8, 0x80, 60, 0)}, 6, 8);
    OpenRecording();
    PlayByHand();
    TMidiControl& c = player->ControlRecord();
    // 3842 ticks of 1041 us are 3.9995 seconds, which CurrentTime cuts to 3.
    c.Now.store(3842 * 10); // about 4 seconds in
    // The second window's procedure refreshes the shown time from the position; it is called
    // directly because no timer is running.
    player->SecWndProc(WM_NULL, 0, 0);
    EXPECT_EQ(player->CurrentTime(), 3);
    log.clear();
    player->SetCurrentBar(3);
    EXPECT_TRUE(player->Playing());
    EXPECT_TRUE(player->Paused());
    // Tick 4320 lies at about 4.5 seconds, yet the time still reads 3: a seek while paused moves
    // the bar, the position and the index, but not the shown seconds.
    EXPECT_EQ(player->CurrentTime(), 3);
    EXPECT_EQ(player->CurrentBar(), 3);
    EXPECT_EQ(c.Now.load(), 1440 * 3 * 10);
    // The beat count is the position in beats of the signature: 4320 / 240 = 18, which is three
    // bars of six.
    EXPECT_EQ(c.BeatCount.load(), 18);
    EXPECT_EQ(player->EventList().PlayIndex.load(), player->EventList().IndexBefore(1440 * 3));
    // The seek must not show up as a stop and a restart.
    EXPECT_TRUE(Only("Play").empty());

    // Played on, the next beat is the first of bar 4, in the next period.
    c.StartDelay.store(0);
    Tick();
    EXPECT_EQ(Only("Beat("), std::vector<std::string>{"Beat(0)"});
    EXPECT_EQ(player->CurrentBar(), 4);
    player->Stop(false);
}

TEST_F(Transport, ClearWhilePlayingKillsTheTimersAndSweeps)
{
    LoadSong({Ev(0, 0x90, 60, 100), Ev(96000, 0x80, 60, 0)});
    OpenRecording();
    // This one runs on the timer thread, not by hand, because the test is about Clear stopping a
    // live timer.
    player->Play();
    ClearRecordedMidiMessages();
    player->Clear();
    EXPECT_FALSE(player->Playing());
    EXPECT_FALSE(player->Loaded());
    EXPECT_EQ(player->EventList().Count, 0);
    const auto shorts = RecordedShorts();
    // At least 48, since the timer thread may send something before it is stopped. The sweep has
    // to come last, so the final three messages belong to the sixteenth channel.
    ASSERT_GE(shorts.size(), 48u);
    EXPECT_EQ(std::vector<DWORD>(shorts.end() - 3, shorts.end()),
              (std::vector<DWORD>{Short(0xBF, 123, 0), Short(0xBF, 64, 0), Short(0xBF, 66, 0)}));
    // Nothing plays after the sweep.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The 30 ms are about three timer periods, long enough for a surviving timer to add a message.
    EXPECT_EQ(RecordedShorts().size(), shorts.size());
}

TEST_F(Transport, OutputClosedWhilePlayingFreezesThenContinues)
{
    LoadSong({Ev(0, 0x90, 60, 100), Ev(96000, 0x80, 60, 0)});
    OpenRecording();
    PlayByHand();
    SkipLeadIn();
    Tick(5);
    player->CloseOutput();
    const std::int32_t now = player->ControlRecord().Now.load();
    // Without an output the periods do nothing: neither the position nor the events move on, so no
    // event is skipped while the device is gone. The player still counts as playing.
    Tick(5);
    EXPECT_EQ(player->ControlRecord().Now.load(), now);
    EXPECT_TRUE(player->Playing());
    // A paused player that gets a new device is stopped at its position.
    EXPECT_TRUE(player->OpenOutput(int(kRecordingOutputId)));
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(player->ControlRecord().Now.load(), now);
}

TEST_F(Transport, NewOutputWhilePlayingContinuesThere)
{
    LoadSong({Ev(0, 0x90, 60, 100), Ev(96000, 0x80, 60, 0)});
    OpenRecording();
    PlayByHand();
    SkipLeadIn();
    Tick(20);
    const std::int32_t now = player->ControlRecord().Now.load();
    // PlayByHand leaves the player paused, so this Pause resumes it.
    player->Pause(); // playing on the timer thread again
    log.clear();
    EXPECT_TRUE(player->OpenOutput(-1));
    EXPECT_TRUE(player->Playing());
    EXPECT_FALSE(player->Paused());
    EXPECT_EQ(player->ControlRecord().StartDelay.load(), 0);
    EXPECT_GE(player->ControlRecord().Now.load(), now);
    // The change of device stops and restarts the player inside, but only the start is reported.
    // The lead-in is left out, as on a resume.
    EXPECT_EQ(Only("Play"), std::vector<std::string>{"PlayChange(1,0)"});
    // On a device that does not open it stops silently.
    log.clear();
    EXPECT_FALSE(player->OpenOutput(int(kRefusingOutputId)));
    EXPECT_FALSE(player->Playing());
    EXPECT_TRUE(log.empty());
}

TEST_F(Transport, NewOutputThatRaisesWhilePlayingLeavesThePlayerStopped)
{
    // The old device refuses its reset, or the new number does not exist:
    // the error reaches the caller, and the player is stopped at its
    // position, so Play starts it again.
    struct Case {
        const char* what;
        // The result the old device gives to its reset. MMSYSERR_NOERROR lets the reset pass, so
        // in the second case the error comes from the device number.
        MMRESULT resetFails;
        int device;
    };
    const Case cases[] = {
        {"old device refuses its reset", MMSYSERR_ERROR, int(kRecordingOutputId)},
        {"no such device", MMSYSERR_NOERROR, 99},
    };
    for (const Case& c : cases) {
        LoadSong({Ev(0, 0x90, 60, 100), Ev(96000, 0x80, 60, 0)});
        OpenRecording();
        player->Play();
        ASSERT_TRUE(player->Playing()) << c.what;
        FailRecordingOutput(MidiOutCall::Reset, c.resetFails);
        EXPECT_THROW(player->OpenOutput(c.device), EmidioutputError) << c.what;
        // The failure is taken back at once; left in place, it would also hit the later resets of
        // this device.
        FailRecordingOutput(MidiOutCall::Reset, MMSYSERR_NOERROR);
        EXPECT_FALSE(player->Playing()) << c.what;
        EXPECT_FALSE(player->Paused()) << c.what;
        log.clear();
        // If the player still believed it was playing, Play would return without doing anything
        // and no PlayChange would follow.
        player->Play();
        EXPECT_TRUE(player->Playing()) << c.what;
        EXPECT_EQ(Only("Play"), std::vector<std::string>{"PlayChange(1,0)"}) << c.what;
        player->Stop(false);
        player->CloseOutput();
    }
}

// --- The timer's periods, through the player ---------------------------------

using Periods = PlayerRig;

TEST_F(Periods, LeadInThenTheFirstEvents)
{
    // The two notes share tick 0 and have to go out in the order in which they were added. The far
    // note-off keeps the song from ending.
    LoadSong({Ev(0, 0x90, 60, 100), Ev(0, 0x91, 61, 100), Ev(96000, 0x80, 60, 0)});
    OpenRecording();
    PlayByHand();
    // The lead-in is 50 periods of 10 ms, half a second, in which the position stays at 0 and
    // nothing is sent. The 51st period plays tick 0.
    Tick(50);
    EXPECT_TRUE(RecordedShorts().empty());
    EXPECT_EQ(player->ControlRecord().Now.load(), 0);
    Tick();
    EXPECT_EQ(RecordedShorts(), (std::vector<DWORD>{Short(0x90, 60, 100), Short(0x91, 61, 100)}));
}

TEST_F(Periods, PositionStepFollowsTempoScale)
{
    for (int scale : {100, 200}) {
        LoadSong({Ev(96000, 0x80, 60, 0)});
        OpenRecording();
        player->SetTempoScale(scale);
        PlayByHand();
        SkipLeadIn();
        Tick();
        // A period of 10 ms holds 10000 / 1041 = 9.6 ticks, that is 96 tenths. At a scale of 200
        // the step doubles to 192.
        const std::int32_t step = scale == 100 ? 96 : 192;
        EXPECT_EQ(player->ControlRecord().Now.load(), step) << scale;
        Tick();
        EXPECT_EQ(player->ControlRecord().Now.load(), 2 * step) << scale;
        // The scale changes the step and not the tick length, which remains that of the song's
        // tempo.
        EXPECT_EQ(player->ControlRecord().UsPerTick.load(), 1041);
        player->Stop(false);
    }
}

TEST_F(Periods, BeatsAndClicksByTimeSignature)
{
    // The beat is one note of the denominator. In tenths of ticks a quarter is 4800, or 50 periods
    // of 96; an eighth takes 25 and a half note 100. The first beat falls in period 1, so 6/8
    // beats in periods 1, 26 and 51.
    const struct {
        int num, den;
        std::vector<int> periods;   // periods (after the lead-in) with a beat
        std::vector<std::string> beats;
    } cases[] = {
        {6, 8, {1, 26, 51}, {"Beat(0)", "Beat(1)", "Beat(2)"}},
        {2, 2, {1, 101, 201}, {"Beat(0)", "Beat(1)", "Beat(0)"}},
        {3, 4, {1, 51, 101, 151}, {"Beat(0)", "Beat(1)", "Beat(2)", "Beat(0)"}},
        {1, 4, {1, 51, 101}, {"Beat(0)", "Beat(0)", "Beat(0)"}},
    };
    for (const auto& c : cases) {
        // The single event lies far beyond the periods run here, so the recording holds metronome
        // messages and no notes of the song.
        LoadSong({Ev(96000, 0x80, 60, 0)}, c.num, c.den);
        OpenRecording();
        player->SetMetronome(true);
        player->SetDrumChannel(9);
        player->SetMetroNote(27);
        player->SetMetroVol(127);
        player->SetMetroNote2(28);
        player->SetMetroVol2(90);
        PlayByHand();
        SkipLeadIn();
        std::vector<int> periods;
        std::vector<DWORD> clicks;
        const int last = c.periods.back();
        for (int k = 1; k <= last; ++k) {
            // Comparing the number of beat reports before and after one Tick tells in which period
            // the beat fell.
            const std::size_t before = Only("Beat(").size();
            Tick();
            if (Only("Beat(").size() > before)
                periods.push_back(k);
        }
        const std::string name = std::to_string(c.num) + "/" + std::to_string(c.den);
        EXPECT_EQ(periods, c.periods) << name;
        EXPECT_EQ(Only("Beat("), c.beats) << name;
        // Clicks: the first beat of a bar on MetroNote, the others on MetroNote2.
        for (DWORD m : RecordedShorts())
            if ((m & 0xFF) == 0x99)
                clicks.push_back(m);
        // Just the note-ons on the drum channel, status 0x99, were collected, since the end of a
        // click is recorded too. The sizes must agree before the lists are compared by index.
        ASSERT_EQ(clicks.size(), c.beats.size()) << name;
        for (std::size_t i = 0; i < clicks.size(); ++i) {
            const bool first = c.beats[i] == "Beat(0)";
            EXPECT_EQ(clicks[i], first ? Short(0x99, 27, 127) : Short(0x99, 28, 90)) << name << i;
        }
        // CurrentBar goes up with each first beat, so while playing it counts the bars begun,
        // starting from 1.
        EXPECT_EQ(player->CurrentBar(),
                  int(std::count(c.beats.begin(), c.beats.end(), "Beat(0)"))) << name;
        player->Stop(false);
    }
}

TEST_F(Periods, ClickLastsItsLengthThenBeatOffEveryPeriod)
{
    LoadSong({Ev(96000, 0x80, 60, 0)}, 4, 4);
    OpenRecording();
    player->SetMetronome(true);
    player->SetMetroNote(27);
    PlayByHand();
    SkipLeadIn();
    Tick(); // the first beat
    TMidiControl& c = player->ControlRecord();
    // The end of a click is set as a position in tenths of ticks, not as a number of periods.
    EXPECT_EQ(c.BeatOffTime.load() - c.Now.load(), 2300);
    log.clear();
    ClearRecordedMidiMessages();
    // 2300 tenths of ticks at 96 a period: quiet for 23 periods, then the
    // click ends and a beat-off follows in every period.
    Tick(23);
    EXPECT_TRUE(Only("BeatOff").empty());
    Tick(3);
    EXPECT_EQ(Only("BeatOff").size(), 3u);
    // The drum channel was left at its default 0, so the click ends with status 0x80 and not 0x89.
    EXPECT_EQ(RecordedShorts().front(), Short(0x80, 27, 0));
}

TEST_F(Periods, NoteTreatmentsWithoutSynth)
{
    // With synth 0 the velocity loses 127 minus the volume: 100 - 27 = 73, and 20 - 77 stops at 0.
    // A key pushed out of range moves an octave back: 125 + 5 = 130 becomes 118, and 3 - 5 = -2
    // becomes 10. The drum channel keeps its key but not its velocity, and with a synth the note
    // passes unchanged.
    const struct {
        const char* name;
        int synth, volume, transpose, drum;
        DWORD in, out;
    } cases[] = {
        {"volume and transpose", 0, 100, 5, 9, Short(0x90, 125, 100), Short(0x90, 118, 73)},
        {"transpose down", 0, 127, -5, 9, Short(0x92, 3, 100), Short(0x92, 10, 100)},
        {"velocity floor", 0, 50, 0, 9, Short(0x90, 60, 20), Short(0x90, 60, 0)},
        {"note off alike", 0, 100, 5, 9, Short(0x80, 125, 100), Short(0x80, 118, 73)},
        {"drum channel", 0, 100, 5, 9, Short(0x99, 125, 100), Short(0x99, 125, 73)},
        {"with a synth", 1, 100, 5, 9, Short(0x90, 125, 100), Short(0x90, 125, 100)},
    };
    for (const auto& c : cases) {
        // The packed message is taken apart again for the event: status in the low byte, then the
        // key, then the velocity.
        LoadSong({Ev(0, std::uint8_t(c.in & 0xFF), std::uint8_t(c.in >> 8), std::uint16_t(c.in >> 16)),
                  Ev(96000, 0x80, 60, 0)});
        OpenRecording();
        player->SetSynth(c.synth);
        player->SetVolume(std::uint8_t(c.volume));
        player->SetTranspose(c.transpose);
        player->SetDrumChannel(std::uint8_t(c.drum));
        PlayByHand();
        SkipLeadIn();
        Tick();
        EXPECT_EQ(RecordedShorts(), std::vector<DWORD>{c.out}) << c.name;
        player->Stop(false);
        // The player is shared by all the cases, so both settings go back to neutral before the
        // next song.
        player->SetTranspose(0);
        player->SetVolume(127);
    }
}

TEST_F(Periods, ChannelSwitchesBankSelectAndPrograms)
{
    LoadSong({Ev(0, 0x93, 60, 100), Ev(0, 0xB3, 7, 80), Ev(0, 0xB0, 0, 5), Ev(0, 0xB0, 32, 6),
              Ev(0, 0xC1, 5, 0), Ev(96000, 0x80, 60, 0)});
    OpenRecording();
    // A switched-off channel loses its notes but keeps its controllers: 0x93 is missing from the
    // recording below, while the volume on 0xB3 is sent and reported.
    player->SetChannelOn(3, false);
    // This holds back controller 0, the upper half of the bank number. Controller 32, the lower
    // half, still goes out.
    player->SetMuteMSBBank(true);
    // The program map is still the identity, so program 5 remains 5 although the map is in use.
    player->SetEnableProgMap(true);
    PlayByHand();
    SkipLeadIn();
    Tick();
    EXPECT_EQ(RecordedShorts(),
              (std::vector<DWORD>{Short(0xB3, 7, 80), Short(0xB0, 32, 6), Short(0xC1, 5, 0)}));
    EXPECT_EQ(Only("ChanVol"), std::vector<std::string>{"ChanVol(3,80)"});
    EXPECT_EQ(Only("Prog"), std::vector<std::string>{"Prog(1,5)"});
}

TEST_F(Periods, SongEndStopsOnceAtTheStart)
{
    // The only event lies at tick 0, so the song is over as soon as it has been played.
    LoadSong({Ev(0, 0x90, 60, 100)});
    OpenRecording();
    PlayByHand();
    SkipLeadIn();
    // Three periods past the end, each posting the song's end, before the
    // queue is looked at.
    for (int i = 0; i < 3; ++i)
        TimerEvent(0, 0, reinterpret_cast<DWORD_PTR>(&player->ControlRecord()), 0, 0);
    ProcessPostedMessages();
    // The first end message stops the player and rewinds it. The other two find it stopped and
    // must not report a second time.
    EXPECT_EQ(Only("PlayChange"), std::vector<std::string>{"PlayChange(0,1)"});
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(player->CurrentBar(), 0);
    EXPECT_EQ(player->EventList().PlayIndex.load(), 0);
    // The lead-in is set up again, so the next Play waits its 50 periods like the first.
    EXPECT_EQ(player->ControlRecord().StartDelay.load(), 50);
}

TEST_F(Periods, EventMessagesReachTheirEvents)
{
    BeginSong();
    Add({Ev(0, ME_KEYSIG, 0xFD, 0), Ev(0, ME_KEYSIG, 0, 1), Ev(0, ME_TEMPO, 0, 0, 400000),
         Ev(0, ME_LYRIC, 3, 0)});
    player->AddMarker(0, "Chorus");
    // A marker text of 300 characters is reported cut to 255.
    player->AddMarker(0, std::string(300, 'x'));
    Add({Ev(96000, 0x80, 60, 0)});
    player->LoadEvents(480);
    OpenRecording();
    PlayByHand();
    SkipLeadIn();
    Tick();
    EXPECT_EQ(Only("Key"), (std::vector<std::string>{"Key(0,0)", "Key(-3,0)", "Key(0,1)"}));
    // 120 is the tempo the song begins with; 60,000,000 / 400,000 gives the 150 of its tempo
    // event.
    EXPECT_EQ(Only("Tempo"), (std::vector<std::string>{"Tempo(120)", "Tempo(150)"}));
    EXPECT_EQ(player->ControlRecord().UsPerTick.load(), 400000 / 480);
    EXPECT_EQ(Only("Sybil"), std::vector<std::string>{"Sybil(0,3)"});
    const auto markers = Only("Marker");
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0], "Marker(Chorus)");
    EXPECT_EQ(markers[1], "Marker(" + std::string(255, 'x') + ")");
}

TEST_F(Periods, SongResetsAreReplacedOrMuted)
{
    // A GS reset addressed to device 0x11 instead of the usual 0x10. The checksum is the same,
    // because the device number is not part of it.
    const std::vector<std::uint8_t> gsDevice11 = {0xF0, 0x41, 0x11, 0x42, 0x12, 0x40,
                                                  0x00, 0x7F, 0x00, 0x41, 0xF7};
    const std::vector<std::uint8_t> gmOff = {0xF0, 0x7E, 0x7F, 0x09, 0x02, 0xF7};
    const std::vector<std::uint8_t> gmDevice0 = {0xF0, 0x7E, 0x00, 0x09, 0x01, 0xF7};
    const std::vector<std::uint8_t> gsReset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40,
                                               0x00, 0x7F, 0x00, 0x41, 0xF7};
    for (bool mute : {false, true}) {
        BeginSong();
        player->AddSysEx(0, gsDevice11);
        player->AddSysEx(0, gmOff);
        player->AddSysEx(0, gmDevice0);
        Add({Ev(96000, 0x80, 60, 0)});
        player->LoadEvents(480);
        player->SetMuteGSReset(mute);
        OpenRecording();
        PlayByHand();
        SkipLeadIn();
        Tick();
        // The GS reset is recognised whatever its device number and replaced by the player's own,
        // or dropped when muted. GM off and a GM reset for device 0 are not treated as resets:
        // they pass byte for byte and are not reported.
        std::vector<std::vector<std::uint8_t>> expected;
        if (!mute)
            expected.push_back(gsReset);
        expected.push_back(gmOff);
        expected.push_back(gmDevice0);
        EXPECT_EQ(RecordedLongs(), expected) << mute;
        EXPECT_EQ(Only("Reset"), mute ? std::vector<std::string>{} : std::vector<std::string>{"Reset(2)"});
        log.clear();
        player->Stop(false);
    }
}

TEST_F(Periods, LongSysExGoesWholeWhateverItsRecordedLength)
{
    // 256 and 512 bytes record a length of 0; 300 bytes records 44; 65,536
    // and 70,000 bytes are more than 16 bits can count.
    std::vector<std::vector<std::uint8_t>> messages;
    for (std::size_t size : {256u, 300u, 512u, 65536u, 70000u}) {
        // The filler is below 0x80, since no status byte may occur inside a SysEx message. The
        // 0x43 in second place keeps the messages clear of the GM and GS patterns.
        std::vector<std::uint8_t> m(size, 0x11);
        m.front() = 0xF0;
        m[1] = 0x43;
        m.back() = 0xF7;
        messages.push_back(m);
    }
    BeginSong();
    for (const auto& m : messages)
        player->AddSysEx(0, m);
    Add({Ev(96000, 0x80, 60, 0)});
    player->LoadEvents(480);
    OpenRecording();
    PlayByHand();
    SkipLeadIn();
    Tick();
    // The comparison covers whole messages, so a length taken from the record instead of the
    // stored data would show: 300 bytes would shrink to 44.
    EXPECT_EQ(RecordedLongs(), messages);
    player->Stop(false);
}

TEST_F(Periods, MessagesOfAnEarlierSongAreDropped)
{
    LoadSong({Ev(0, ME_TEMPO, 0, 0, 400000), Ev(96000, 0x80, 60, 0)});
    OpenRecording();
    PlayByHand();
    SkipLeadIn();
    // Rewound before the posted tempo changes are handled.
    TimerEvent(0, 0, reinterpret_cast<DWORD_PTR>(&player->ControlRecord()), 0, 0);
    // Rewind makes the waiting messages stale without emptying the queue, and they are dropped
    // when delivered. The player goes on playing.
    player->Rewind();
    ProcessPostedMessages();
    EXPECT_TRUE(Only("Tempo").empty());
    EXPECT_TRUE(player->Playing());

    // Replaced by another song that plays before they are handled: their
    // events no longer exist.
    SkipLeadIn();
    TimerEvent(0, 0, reinterpret_cast<DWORD_PTR>(&player->ControlRecord()), 0, 0);
    LoadSong({Ev(96000, 0x80, 60, 0)});
    player->Play();
    // Stops the timer thread again, so that no fresh message can mix with the stale ones.
    player->Pause();
    log.clear();
    // An input message belongs to no song and survives the change, which shows that the queue was
    // really worked through: 0x643C90 is 6569104.
    PostMessage(player->MessageWindow(), MPM_INPUT, 0x643C90, 0);
    ProcessPostedMessages();
    EXPECT_EQ(log, std::vector<std::string>{"Input(6569104)"});
    player->Stop(false);
}

TEST_F(Periods, AFullMessageQueueLosesNoTempoChangeNorTheSongsEnd)
{
    // More markers at tick 0 than the queue holds, then a tempo change to
    // twice the speed at tick 480; the periods run before anything is
    // delivered.
    BeginSong();
    for (int i = 0; i < int(kPostedMessageCapacity) + 5000; ++i)
        player->AddMarker(0, "m");
    Add({Ev(480, ME_TEMPO, 0, 0, 250000), Ev(960, 0x90, 60, 100), Ev(1200, 0x80, 60, 0)});
    player->LoadEvents(480);
    OpenRecording();
    PlayByHand();
    SkipLeadIn();
    // Counted from here, so the number covers just the periods below.
    ResetDroppedPostedMessages();
    auto period = [this] { TimerEvent(0, 0, reinterpret_cast<DWORD_PTR>(&player->ControlRecord()), 0, 0); };
    // 4800 tenths at 96 a period take 50 periods. From there a tick is 250000 / 480 = 520 us, the
    // step becomes 192, and 25 periods cover the next 4800.
    for (int i = 0; i < 50 + 25; ++i)
        period();
    EXPECT_GT(DroppedPostedMessages(), 5000u);
    // 480 ticks at 96 tenths a period, then 25 periods at 192: tick 960,
    // and its note has played.
    EXPECT_EQ(player->ControlRecord().Now.load(), 9600);
    // The timer applies the tempo itself when it plays the event. The posted message serves the
    // display, which is why losing it does not disturb the speed.
    EXPECT_EQ(player->ControlRecord().UsPerQuarter.load(), 250000);
    EXPECT_EQ(RecordedShorts(), std::vector<DWORD>{Short(0x90, 60, 100)});

    // Once the queue is drained, the once-a-second message shows the tempo
    // whose message was lost, and the song's end stops the player.
    while (ProcessPostedMessages() != 0) {
    }
    log.clear();
    SecEvent(0, 0, static_cast<DWORD_PTR>(player->SecondWindow()), 0, 0);
    ProcessPostedMessages();
    EXPECT_FLOAT_EQ(player->Tempo(), 240.0f);
    EXPECT_EQ(Only("Tempo"), std::vector<std::string>{"Tempo(240)"});
    // From tick 960 to 1200 takes about 13 periods. Each period past the end posts the end again,
    // so a lost one is made good. The limit of 100 keeps a failure from looping forever.
    for (int i = 0; i < 100 && player->Playing(); ++i)
        Tick();
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(Only("PlayChange"), std::vector<std::string>{"PlayChange(0,1)"});
}

TEST_F(Periods, InputIsReportedInEveryStateButOthersNeedASong)
{
    const std::uint32_t epoch = player->ControlRecord().SongEpoch.load();
    PostMessage(player->MessageWindow(), MPM_INPUT, 0x90, 0);
    // The beat and the song's end carry the current epoch, so they are not stale. They are ignored
    // because no song is loaded. Input has no such condition.
    PostMessage(player->MessageWindow(), MPM_BEAT, MpmWParam(epoch, 0), 0);
    PostMessage(player->MessageWindow(), MPM_SONGEND, MpmWParam(epoch, 0), 0);
    ProcessPostedMessages();
    EXPECT_EQ(log, std::vector<std::string>{"Input(144)"});
}

TEST_F(Periods, AHandlerThatRaisesIsShownAndStopsTheSong)
{
    LoadSong({Ev(0, ME_TEMPO, 0, 0, 400000), Ev(96000, 0x80, 60, 0)});
    OpenRecording();
    PlayByHand();
    // The throwing handler is set after PlayByHand, so the exception comes from the tempo event as
    // its message is delivered and not from the start of playback.
    player->OnTempoChange = [](TMidiPlayer*, double) { throw Exception("Tempo display broke"); };
    SkipLeadIn();
    Tick();
    // The text is shown with a full stop added. The song is then stopped as PlayChange(0,0),
    // unlike the (0,1) of a song that reached its end.
    EXPECT_EQ(boxes, std::vector<std::string>{"Tempo display broke."});
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(Only("PlayChange"), std::vector<std::string>{"PlayChange(0,0)"});
}

// --- Input thru ---------------------------------------------------------------

TEST_F(Periods, InputIsEchoedWithTheDrumMapAndReported)
{
    OpenRecording();
    ASSERT_TRUE(player->OpenInput(int(kTestInputId)));
    player->SetEnableDrumMap(true);
    player->SetDrumChannel(9);
    // The map applies to the drum channel alone: key 0x24 becomes 40 on 0x99 and stays as it is on
    // 0x90. The reports carry the keys as they came in, before the map.
    player->SetDrumMap(0x24, 40);
    ClearRecordedMidiMessages();
    InjectMidiInput(Short(0x99, 0x24, 0x64));
    InjectMidiInput(Short(0x90, 0x24, 0x64));
    // 0xFE is active sensing, which an instrument may send several times a second. It is neither
    // echoed nor reported.
    InjectMidiInput(0xFE);
    // The input has to be handled first, because only then are its reports in the queue for the
    // next line to deliver.
    WaitMidiInputIdle();
    ProcessPostedMessages();
    EXPECT_EQ(RecordedShorts(), (std::vector<DWORD>{Short(0x99, 40, 0x64), Short(0x90, 0x24, 0x64)}));
    EXPECT_EQ(log, (std::vector<std::string>{"Input(" + std::to_string(Short(0x99, 0x24, 0x64)) + ")",
                                             "Input(" + std::to_string(Short(0x90, 0x24, 0x64)) + ")"}));
}

TEST_F(Periods, DestroyClosesOutputAndInput)
{
    OpenRecording();
    ASSERT_TRUE(player->OpenInput(int(kTestInputId)));
    LoadSong({Ev(0, 0x90, 60, 100), Ev(96000, 0x80, 60, 0)});
    player->Play();
    ClearRecordedMidiMessages();
    player.reset();
    // The sweep of the stopped song, then the device's reset as it closes.
    const auto recorded = RecordedMidiMessages();
    // The sweep is 3 messages on 16 channels, and the reset makes 49. The song is still in its
    // half-second lead-in, so no note adds to the count.
    ASSERT_EQ(recorded.size(), 49u);
    // The device's reset is recorded as a long message without bytes.
    EXPECT_TRUE(recorded.back().isLong && recorded.back().bytes.empty());
    ClearRecordedMidiMessages();
    // After the player is gone, its input must be closed too, or this note would still be echoed.
    InjectMidiInput(Short(0x90, 60, 100));
    WaitMidiInputIdle();
    EXPECT_TRUE(RecordedMidiMessages().empty());
}

// --- End to end on the timer thread --------------------------------------------

TEST_F(Periods, ASongPlaysInTimeOnTheTimerThread)
{
    // Notes half a second apart at 120 beats per minute, then twice as fast.
    const std::vector<std::int32_t> ticks = {0, 480, 960, 1200, 1440, 1680};
    std::vector<TMidiEventRec> events;
    for (std::size_t i = 0; i < ticks.size(); ++i)
        events.push_back(Ev(ticks[i], 0x90, std::uint8_t(60 + i), 100));
    // Added behind later notes on purpose or not, the order is no matter: Play sorts the list by
    // time.
    events.push_back(Ev(960, ME_TEMPO, 0, 0, 250000));
    LoadSong(events);
    OpenRecording();
    ClearRecordedMidiMessages();
    const auto start = Clock::now();
    player->Play();
    const auto deadline = start + std::chrono::seconds(10);
    // The end of the song arrives as a posted message, so without this loop the player would never
    // stop. The deadline turns a hang into a failure.
    while (player->Playing() && Clock::now() < deadline) {
        ProcessPostedMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(player->Playing()) << "the song did not end";
    EXPECT_EQ(Only("PlayChange").back(), "PlayChange(0,1)");

    std::vector<Clock::time_point> sent;
    for (const auto& m : RecordedMidiMessages())
        if (!m.isLong && (m.msg & 0xF0) == 0x90)
            sent.push_back(m.time);
    // Checked before the first element is used below.
    ASSERT_EQ(sent.size(), ticks.size());
    // Due times from the tempo map; the timer moves in whole periods.
    const double period = 10.0;
    const double slack = 40.0; // scheduling under sanitizers and load
    // The lead-in is 50 periods of 10 ms, so the first note is due about 500 ms after Play.
    const double lead = std::chrono::duration<double, std::milli>(sent[0] - start).count();
    EXPECT_GT(lead, 500 - period - slack);
    EXPECT_LT(lead, 500 + 2 * period + slack);
    for (std::size_t i = 1; i < sent.size(); ++i) {
        // Measured from the first note, so a late start does not count against the notes that
        // follow. The last, tick 1680, is due after 960 * 1041 + 720 * 520 us, about 1374 ms.
        const double at = std::chrono::duration<double, std::milli>(sent[i] - sent[0]).count();
        const double due = (player->TicksToMicroseconds(ticks[i]) -
                            player->TicksToMicroseconds(ticks[0])) / 1000.0;
        EXPECT_NEAR(at, due, period + slack) << "note " << i;
    }
}

} // namespace
} // namespace tcr::test
