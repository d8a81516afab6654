// The player without its timers: construction, the tempo map, the resets,
// volume, transposition and channel switches on the recording output.
#include "tests/support/PlayerRig.h"

#include "platform/core/StringList.h"

namespace tcr::test {
namespace {

using Basics = PlayerRig;

// Nothing is configured before the checks, so these values are what a caller gets who sets no
// property: synth on, full volume, tempo at 100 percent, no song and no open output (handle 0).
TEST_F(Basics, NewPlayerDefaults)
{
    TMidiPlayer& p = *player;
    EXPECT_EQ(p.Synth(), 1);
    EXPECT_EQ(p.Volume(), 127);
    EXPECT_EQ(p.TempoScale(), 100);
    EXPECT_EQ(p.Transpose(), 0);
    EXPECT_EQ(p.DrumChannel(), 0);
    EXPECT_FALSE(p.Metronome());
    EXPECT_EQ(p.MetroNote(), 0);
    EXPECT_EQ(p.MetroVol(), 0);
    EXPECT_EQ(p.MetroNote2(), 0);
    EXPECT_EQ(p.MetroVol2(), 0);
    EXPECT_EQ(p.CurrentBar(), 0);
    EXPECT_EQ(p.CurrentTime(), 0);
    EXPECT_EQ(p.MidiHandle(), 0u);
    EXPECT_FALSE(p.Loaded());
    EXPECT_FALSE(p.Playing());
    EXPECT_FALSE(p.Paused());
    EXPECT_FALSE(p.EnableDrumMap());
    EXPECT_FALSE(p.EnableProgMap());
    EXPECT_EQ(p.LyricBuffer.size(), 4096u);
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_TRUE(p.ChannelOn(ch)) << ch;
    // The control record is what the timer reads, so the defaults have to hold there as well as in
    // the properties. Both maps start as the identity: entry i holds i, so switching a map on
    // without filling it changes nothing.
    const TMidiControl& c = p.ControlRecord();
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(p.DrumMap(i), i);
        EXPECT_EQ(c.ProgMap[i].load(), i);
    }
    EXPECT_TRUE(c.SynthFlag.load());
    // The record points at the player's own list and does not hold a copy, so events added through
    // EventList() are the ones the timer plays.
    EXPECT_EQ(c.Events, &p.EventList());
    EXPECT_NE(c.Wnd, 0u);
    EXPECT_NE(p.SecondWindow(), 0u);
    EXPECT_EQ(c.In, 0u);
}

TEST_F(Basics, SynthAndInputFlagsFollowTheirProperties)
{
    TMidiPlayer& p = *player;
    const TMidiControl& c = p.ControlRecord();
    // The flag holds only whether the setting is above 0. The sequence goes off, on, on with
    // another value, off and on again, so a flag that merely toggled on each call would fail at 3.
    for (int synth : {0, 2, 3, 0, 1}) {
        p.SetSynth(synth);
        EXPECT_EQ(c.SynthFlag.load(), synth > 0) << synth;
    }
    EXPECT_TRUE(c.InputNotify.load()); // the rig assigns OnInput
    p.SetOnInput(nullptr);
    EXPECT_FALSE(c.InputNotify.load());
}

// --- Tempo map ----------------------------------------------------------------

class TempoMap : public PlayerRig {
protected:
    // A song of the given division whose only records are these tempo and
    // time-signature changes (time, value or numerator/denominator).
    void Song(int division, std::vector<TMidiEventRec> records)
    {
        // Some tests build several songs on one player. Without the Clear, the records of the
        // previous song would stay in the list and shape the next tempo map.
        player->Clear();
        for (const auto& r : records)
            player->EventList().Add(r.Time, r.Status, r.Data1, r.Data2, r.Value);
        // The map is built from what is in the list at this moment, so the records have to be
        // added first.
        player->LoadEvents(division);
    }
    // The value is in microseconds per quarter note: 500000 is 120 beats per minute.
    static TMidiEventRec Tempo(std::int32_t t, std::int32_t us) { return Ev(t, ME_TEMPO, 0, 0, us); }
    // The denominator is given as itself, 4 or 8, and not as the power of two that a MIDI file
    // stores.
    static TMidiEventRec Sig(std::int32_t t, int n, int d) { return Ev(t, ME_TIMESIG, std::uint8_t(n), std::uint16_t(d)); }
};

TEST_F(TempoMap, TicksAndMicroseconds)
{
    // One tick lasts 500000 / 96 = 5208.33 us, cut to 5208. Going to microseconds multiplies that
    // whole number, so a quarter of 96 ticks gives 499,968 and not 500,000.
    Song(96, {Tempo(0, 500000), Sig(0, 4, 4)});
    EXPECT_EQ(player->TicksToMicroseconds(0), 0);
    EXPECT_EQ(player->TicksToMicroseconds(96), 5208 * 96);
    // The way back does not divide by the cut tick: 90,000,000 * 96 / 500,000 is exactly 17280,
    // while 90,000,000 / 5208 would give 17281.
    EXPECT_EQ(player->MicrosecondsToTicks(90000000), 17280);
    EXPECT_EQ(player->MicrosecondsToTicks(60000), 11);
    EXPECT_EQ(player->MicrosecondsToTicks(0), 0);

    // Each span counts with its own tick length: 960 * 5208 + 960 * 2604 = 4,999,680 + 2,499,840 =
    // 7,499,520.
    Song(96, {Tempo(0, 500000), Tempo(960, 250000), Sig(0, 4, 4)});
    EXPECT_EQ(player->TicksToMicroseconds(1920), 7499520);
    EXPECT_EQ(player->TicksToMicroseconds(960), 960 * 5208);
    // Back again: the first span is 5,000,000 us and change.
    EXPECT_EQ(player->MicrosecondsToTicks(960 * 5208), 960);
    // Only a lower bound, because the cut ticks make the two directions inexact inverses of each
    // other within a span.
    EXPECT_GT(player->MicrosecondsToTicks(7499520), 1900);
}

TEST_F(TempoMap, LongSongsKeepTheirLength)
{
    // 45 minutes at 120 beats per minute, Division 480 (1041 us a tick).
    const std::int32_t ticks = 45 * 60 * 2 * 480;
    Song(480, {Tempo(0, 500000), Sig(0, 4, 4)});
    // 2,592,000 ticks of 1041 us are 2,698,272,000 us, more than a signed 32-bit number holds. The
    // 64-bit variant has to give the full product.
    EXPECT_EQ(player->TicksToMicroseconds64(ticks), std::int64_t(1041) * ticks);
    EXPECT_EQ(player->TicksToMicroseconds(ticks), 2147483647); // clamped, not wrapped
    // The cut from 1041.67 to 1041 us a tick shifts the result by less than a tenth of a percent,
    // so one percent of tolerance is ample.
    EXPECT_NEAR(player->MicrosecondsToTicks64(std::int64_t(45) * 60 * 1000000), ticks, ticks / 100);
}

TEST_F(TempoMap, BarsBothWays)
{
    // At Division 96 a bar of 4/4 is 384 ticks, of 3/4 and 6/8 288, and of 7/8 336. In the mixed
    // case 1536 ticks make four bars, and the remaining 576 make two more of 288, which gives 6.
    const struct {
        const char* name;
        std::vector<TMidiEventRec> sigs;
        std::int32_t ticks;
        std::int32_t bars;
    } cases[] = {
        {"4/4 just before a bar", {Sig(0, 4, 4)}, 383, 0},
        {"4/4 on a bar", {Sig(0, 4, 4)}, 384, 1},
        {"4/4 at the start", {Sig(0, 4, 4)}, 0, 0},
        {"4/4 then 3/4", {Sig(0, 4, 4), Sig(1536, 3, 4)}, 2112, 6},
        {"7/8", {Sig(0, 7, 8)}, 336, 1},
        {"7/8 three bars", {Sig(0, 7, 8)}, 3 * 336, 3},
        {"6/8", {Sig(0, 6, 8)}, 288 * 2, 2},
    };
    for (const auto& c : cases) {
        std::vector<TMidiEventRec> records = c.sigs;
        // The tempo at tick 0 goes in last, even behind a signature at tick 1536, so the map must
        // not depend on the order in which records were added.
        records.push_back(Tempo(0, 500000));
        Song(96, records);
        EXPECT_EQ(player->TicksToBars(c.ticks), c.bars) << c.name;
        // Only ticks on a bar line can come back from a bar number. The test leaves out the 383
        // case, which lies inside a bar; the other rows are multiples of 48, an eighth note.
        if (c.ticks % 48 == 0) {
            EXPECT_EQ(player->BarsToTicks(c.bars), c.ticks) << c.name;
        }
    }
    // No tempo record here: bars depend on signatures alone. Twenty bars cross the change at bar
    // 4, so both bar lengths are used.
    Song(96, {Sig(0, 4, 4), Sig(1536, 3, 4)});
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ(player->TicksToBars(player->BarsToTicks(n)), n) << n;
}

TEST_F(TempoMap, ZeroDivisorsGiveZero)
{
    // A tempo of 0 and a signature with denominator 0 (a file exponent of
    // 16) contribute nothing instead of dividing by zero.
    Song(96, {Tempo(0, 0), Sig(0, 4, 0)});
    EXPECT_EQ(player->Tempo(), 0.0f);
    EXPECT_EQ(player->ControlRecord().UsPerTick.load(), 0);
    // Seeking divides by the beat and tick lengths too, so both kinds of seek are tried on the
    // broken song, and the beat count has to stay at 0.
    player->SetCurrentBar(2);
    player->SetCurrentTime(3);
    EXPECT_EQ(player->ControlRecord().BeatCount.load(), 0);
    EXPECT_EQ(player->TicksToMicroseconds(1000), 0);
    EXPECT_EQ(player->MicrosecondsToTicks(1000000), 0);
    EXPECT_EQ(player->TicksToBars(1000), 0);
    EXPECT_EQ(player->BarsToTicks(5), 0);
    // A tempo shorter than the division: ticks of 0 us.
    Song(960, {Tempo(0, 500), Sig(0, 4, 4)});
    EXPECT_EQ(player->TicksToMicroseconds(1000), 0);
}

TEST_F(TempoMap, ClearEmptiesTheSongAndNumbersAgainFromZero)
{
    // Clearing a player that holds nothing yet has to work as well.
    player->Clear();
    player->AddMarker(0, "one");
    player->AddMarker(10, "two");
    player->AddSysEx(20, {0xF0, 0x43, 0x10, 0xF7});
    player->LoadEvents(96);
    // Data2 carries the running number of a marker, so the second one has 1.
    EXPECT_EQ(player->EventList().Find(ME_MARKER, 1, false)->Data2, 1);
    player->Clear();
    EXPECT_FALSE(player->Loaded());
    EXPECT_EQ(player->EventList().Count, 0);
    EXPECT_EQ(player->ControlRecord().TrackCount, 0);
    player->AddMarker(0, "again");
    player->AddSysEx(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    // Markers and SysEx messages are numbered separately, which is why both start at 0 after the
    // Clear. Data1 of the SysEx record is its length, 6 bytes.
    EXPECT_EQ(player->EventList().Find(ME_MARKER, 0, false)->Data2, 0);
    EXPECT_EQ(player->EventList().Find(0xF0, 0, false)->Data2, 0);
    EXPECT_EQ(player->EventList().Find(0xF0, 0, false)->Data1, 6);
}

TEST_F(TempoMap, LoadEventsFillsLengthAndBars)
{
    // The length comes from the last event, here a note-off exactly three bars of 384 ticks in.
    // TotalTime is in milliseconds and built on the cut tick: 1152 * 5208 / 1000 = 5999, not 6000.
    Song(96, {Tempo(0, 500000), Sig(0, 4, 4), Ev(384 * 3, 0x80, 60, 0)});
    EXPECT_TRUE(player->Loaded());
    EXPECT_EQ(player->TotalTime(), 384 * 5208 * 3 / 1000);
    EXPECT_EQ(player->TotalBars, 3);
    EXPECT_EQ(player->Division(), 96);
    EXPECT_FLOAT_EQ(player->Tempo(), 120.0f);
}

// --- Resets, volume, transposition, channel switches -------------------------

class Resets : public PlayerRig {
protected:
    // The recording is cleared after the output is opened, so that the exact message counts in
    // these tests include nothing from the opening.
    void SetUp() override
    {
        PlayerRig::SetUp();
        OpenRecording();
        ClearRecordedMidiMessages();
    }
};

TEST_F(Resets, ChannelResetOutOfRangeDoesNothing)
{
    // These are the two neighbours of the valid range 0 to 15. The call ignores them, with no
    // message and no report, whereas SetChannelOn raises for the same values.
    for (int ch : {-1, 16}) {
        player->ResetChannel(ch);
        EXPECT_TRUE(RecordedMidiMessages().empty()) << ch;
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(Resets, ChannelResetSendsTheControllersAndProgramZero)
{
    player->ResetChannel(9);
    const auto longs = RecordedLongs();
    ASSERT_EQ(longs.size(), 1u);
    // 26 controllers of three bytes each go out as one long message. The status byte 0xB9 is
    // repeated in each triple.
    ASSERT_EQ(longs[0].size(), 78u);
    // The order matters near the end: 100 and 101 at 0 select the pitch bend range, 6 sets it to 2
    // semitones, and 100 and 101 at 127 deselect it, so that a later data entry cannot change it.
    const std::uint8_t controllers[26][2] = {
        {120, 0}, {121, 0}, {123, 0}, {7, 100},  {10, 64},  {11, 127}, {64, 0},
        {65, 0},  {66, 0},  {67, 0},  {71, 64},  {72, 64},  {73, 64},  {74, 64},
        {91, 40}, {93, 0},  {94, 0},  {99, 127}, {98, 127}, {100, 0},  {101, 0},
        {6, 2},   {100, 127}, {101, 127}, {1, 0}, {124, 0}};
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(longs[0][i * 3], 0xB9) << i;
        EXPECT_EQ(longs[0][i * 3 + 1], controllers[i][0]) << i;
        EXPECT_EQ(longs[0][i * 3 + 2], controllers[i][1]) << i;
    }
    EXPECT_EQ(RecordedShorts(), std::vector<DWORD>{Short(0xC9, 0, 0)});
    EXPECT_EQ(log, std::vector<std::string>{"Reset(0)"});
}

TEST_F(Resets, StandardResetsAndTheirReports)
{
    player->SendGMReset();
    player->SendGSReset();
    player->SendXGReset();
    // The 0x41 before the end of the GS message is its checksum: 0x40 + 0x7F = 191, 191 mod 128 =
    // 63, and 128 - 63 = 65 = 0x41.
    const std::vector<std::vector<std::uint8_t>> expected = {
        {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
        {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
        {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
    };
    EXPECT_EQ(RecordedLongs(), expected);
    EXPECT_EQ(log, (std::vector<std::string>{"Reset(1)", "Reset(2)", "Reset(3)"}));

    // Without an output nothing is sent, but the reset is still reported.
    player->CloseOutput();
    ClearRecordedMidiMessages();
    log.clear();
    player->SendXGReset();
    EXPECT_TRUE(RecordedLongs().empty());
    EXPECT_EQ(log, std::vector<std::string>{"Reset(3)"});
}

TEST_F(Resets, MasterVolumeFollowsTheSynthSetting)
{
    player->SetVolume(100);
    player->SetVolume(100); // unchanged: nothing sent
    player->SetSynth(0);
    player->SetVolume(90);
    // With a synth the volume is sent as it is. With synth 0 the device is put to full, 0x7F, and
    // the 90 is not sent, because the volume then acts on the note velocities instead.
    const std::vector<std::vector<std::uint8_t>> expected = {
        {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 100, 0xF7},
        {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7},
    };
    EXPECT_EQ(RecordedLongs(), expected);
    EXPECT_EQ(player->Volume(), 90);
    ClearRecordedMidiMessages();
    player->SetSynth(1);
    player->SetVolume(200);
    // Byte 6 is the volume and has to stay a data byte: 200 would be 0xC8, so it goes out as 0x7F.
    EXPECT_EQ(RecordedLongs().at(0).at(6), 0x7F);
}

TEST_F(Resets, TransposeTunesEveryChannelButTen)
{
    player->SetSynth(2);
    player->SetTranspose(-12);
    const auto shorts = RecordedShorts();
    // Five messages for each of 15 channels. Index 9, the percussion channel by convention, is
    // skipped, since tuning it makes no musical sense.
    ASSERT_EQ(shorts.size(), 75u);
    std::size_t i = 0;
    for (int ch = 0; ch < 16; ++ch) {
        if (ch == 9)
            continue;
        const auto s = std::uint8_t(0xB0 + ch);
        // Controllers 101 and 100 select coarse tuning, whose centre is 64, so -12 semitones is
        // 52. The two values of 127 then deselect it.
        const std::vector<DWORD> five = {Short(s, 101, 0), Short(s, 100, 2), Short(s, 6, 52),
                                         Short(s, 101, 127), Short(s, 100, 127)};
        EXPECT_EQ(std::vector<DWORD>(shorts.begin() + i, shorts.begin() + i + 5), five) << ch;
        i += 5;
    }
    ClearRecordedMidiMessages();
    player->SetTranspose(-12);
    EXPECT_TRUE(RecordedMidiMessages().empty());
    // Beyond what a data byte holds: the nearest value, never a status byte.
    player->SetTranspose(100);
    EXPECT_EQ(RecordedShorts().at(2), Short(0xB0, 6, 127));
}

TEST_F(Resets, TransposeWithoutSynthSendsTheSweep)
{
    // With synth 0 the notes themselves are shifted as they are played. A note already sounding
    // would get its note-off at the new pitch and hang, so a change silences all 16 channels.
    player->SetSynth(0);
    player->SetTranspose(3);
    const auto shorts = RecordedShorts();
    ASSERT_EQ(shorts.size(), 48u);
    for (int ch = 0; ch < 16; ++ch) {
        const auto s = std::uint8_t(0xB0 + ch);
        EXPECT_EQ(shorts[ch * 3], Short(s, 123, 0));
        EXPECT_EQ(shorts[ch * 3 + 1], Short(s, 64, 0));
        EXPECT_EQ(shorts[ch * 3 + 2], Short(s, 66, 0));
    }
    EXPECT_EQ(player->ControlRecord().Transpose.load(), 3);
}

TEST_F(Resets, ChannelSwitches)
{
    // Switching on sends the same three messages as switching off, hence the list twice.
    player->SetChannelOn(4, false);
    EXPECT_FALSE(player->ChannelOn(4));
    player->SetChannelOn(4, true);
    EXPECT_TRUE(player->ChannelOn(4));
    const std::vector<DWORD> three = {Short(0xB4, 123, 0), Short(0xB4, 64, 0), Short(0xB4, 66, 0)};
    std::vector<DWORD> both = three;
    both.insert(both.end(), three.begin(), three.end());
    EXPECT_EQ(RecordedShorts(), both);

    // Writing outside 0 to 15 raises, and the text is compared, so the exception is caught by
    // hand. Reading index 16, below, just gives false.
    for (int bad : {-1, 16}) {
        try {
            player->SetChannelOn(bad, false);
            FAIL() << bad;
        } catch (const EMidiPlayer& e) {
            EXPECT_STREQ(e.what(), "channel index out of bounds");
        }
    }
    EXPECT_FALSE(player->ChannelOn(16));
}

TEST_F(Resets, NotesOffSweepGoesChannelByChannel)
{
    player->NotesOffSweep();
    const auto shorts = RecordedShorts();
    ASSERT_EQ(shorts.size(), 48u);
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_EQ(std::vector<DWORD>(shorts.begin() + ch * 3, shorts.begin() + ch * 3 + 3),
                  (std::vector<DWORD>{Short(std::uint8_t(0xB0 + ch), 123, 0),
                                      Short(std::uint8_t(0xB0 + ch), 64, 0),
                                      Short(std::uint8_t(0xB0 + ch), 66, 0)}));
    player->CloseOutput();
    // Closing can itself be recorded, as a device reset, so the recording is emptied between the
    // close and the sweep.
    ClearRecordedMidiMessages();
    player->NotesOffSweep();
    EXPECT_TRUE(RecordedMidiMessages().empty());
}

TEST_F(Resets, OutputDevices)
{
    EXPECT_NE(player->MidiHandle(), 0u);
    // A device that does not open: no output afterwards, nothing raised.
    EXPECT_FALSE(player->OpenOutput(int(kRefusingOutputId)));
    EXPECT_EQ(player->MidiHandle(), 0u);
    // A device number that does not exist: the error goes to the caller.
    EXPECT_THROW(player->OpenOutput(7), Exception);
    EXPECT_EQ(player->MidiHandle(), 0u);
    EXPECT_TRUE(player->OpenOutput(-1));
    EXPECT_NE(player->MidiHandle(), 0u);
    player->SendShort(0x90, 60, 100);
    player->CloseOutput();
    EXPECT_EQ(player->MidiHandle(), 0u);
    player->SendShort(0x90, 61, 100); // no output: nothing
    // The recording is not cleared in between, so a single entry shows both that the note sent
    // while open arrived and that the one sent after the close did not.
    EXPECT_EQ(RecordedShorts(), std::vector<DWORD>{Short(0x90, 60, 100)});
}

} // namespace
} // namespace tcr::test
