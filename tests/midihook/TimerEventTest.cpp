// TimerEvent and SecEvent called directly, period by period, on a control
// record and event list made by hand.
#include "tests/midihook/HookTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

namespace tcr::test {
namespace {

class TimerEventTest : public HookTest {
protected:

    void Tick(int periods = 1) {
        for (int i = 0; i < periods; ++i)
            TimerEvent(1, 0, reinterpret_cast<DWORD_PTR>(&ctl), 0, 0);
    }
    // Periods until BeatCount reaches count (at most limit).
    int TickUntilBeat(int count, int limit = 5000) {
        int periods = 0;
        while (ctl.BeatCount.load() < count && periods < limit) {
            Tick();
            ++periods;
        }
        return periods;
    }
    std::vector<std::uint32_t> BeatIndices() {
        std::vector<std::uint32_t> out;
        for (const Posted& p : Recorder::Instance().PostedOf(MPM_BEAT))
            out.push_back(MpmValue(p.wParam));
        return out;
    }
    // The sent messages with this status byte.
    std::vector<DWORD> SentWithStatus(DWORD status) {
        std::vector<DWORD> out;
        for (DWORD m : Recorder::Instance().SentMessages())
            if ((m & 0xFF) == status)
                out.push_back(m);
        return out;
    }
};

TEST_F(TimerEventTest, WithNoOutputNothingChangesNotEvenTheLeadIn) {
    events.Add(0, 0x90, 60, 100, 0);
    ctl.Out = 0;
    ctl.StartDelay = 3;
    Tick(10);
    EXPECT_EQ(ctl.StartDelay.load(), 3);
    EXPECT_EQ(ctl.Now.load(), 0);
    EXPECT_EQ(events.PlayIndex.load(), 0);
    EXPECT_TRUE(Recorder::Instance().PostedList().empty());
    EXPECT_TRUE(Recorder::Instance().SentList().empty());
}

TEST_F(TimerEventTest, LeadInOf50PeriodsThenTheFirstEventsPlay) {
    events.Add(0, 0x90, 60, 100, 0);
    ctl.StartDelay = 50;
    Tick(50);
    EXPECT_EQ(ctl.StartDelay.load(), 0);
    EXPECT_EQ(ctl.Now.load(), 0);
    EXPECT_TRUE(Recorder::Instance().PostedList().empty());
    EXPECT_TRUE(Recorder::Instance().SentList().empty());
    Tick();
    EXPECT_EQ(Recorder::Instance().SentMessages(), std::vector<DWORD>{Short(0x90, 60, 100)});
    EXPECT_EQ(ctl.Now.load(), 96);
}

struct StepCase {
    const char* what;
    std::int32_t usPerQuarter;
    std::uint16_t division;
    std::int32_t tempoScale;
    int periods;
    std::int32_t advance; // tenths of ticks over all the periods
};

TEST_F(TimerEventTest, PositionFollowsTempoAndScaleExactlyAndZeroDivisorsStopIt) {
    const StepCase cases[] = {
        {"500,000 us at Division 480", 500000, 480, 100, 1, 96},
        {"twice as fast", 500000, 480, 200, 1, 192},
        {"half as fast", 500000, 480, 50, 1, 48},
        // 9.6 tenths a period: a beat (96 ticks) takes exactly one second,
        // not the 107 periods of 9 that a period's truncation would give.
        {"60 beats a minute at Division 96", 1000000, 96, 100, 100, 960},
        {"the scale carries as well", 1000000, 96, 150, 100, 1440},
        // 15 seconds at 120 beats a minute and Division 384: 30 beats.
        {"a 15-second song", 500000, 384, 100, 1500, 30 * 384 * 10},
        {"no tempo applied yet", 0, 480, 100, 10, 0},
        {"tempo scale 0", 500000, 480, 0, 10, 0},
        {"Division 0", 500000, 0, 100, 10, 0},
    };
    for (const StepCase& c : cases) {
        Fresh();
        ctl.Now = 1000;
        ctl.Denominator = 0; // no beats
        ctl.UsPerQuarter = c.usPerQuarter;
        ctl.Division = c.division;
        ctl.TempoScale = c.tempoScale;
        Tick(c.periods);
        EXPECT_EQ(ctl.Now.load(), 1000 + c.advance) << c.what;
    }
}

TEST_F(TimerEventTest, TheTimerAppliesTheSongsTempoAndTimeSignatureFromItsTickOn) {
    // Division 96: 96 ticks at 500,000 us a quarter take 50 periods, the
    // next 96 at 1,000,000 take 100 more. Nothing handles the posted
    // messages: the timer applies both changes itself.
    ctl.Division = 96;
    ctl.UsPerTick = 500000 / 96;
    events.Add(96, ME_TEMPO, 0, 0, 1000000);
    events.Add(96, ME_TIMESIG, 3, 4, 0);
    events.Add(1000, 0x90, 60, 100, 0);
    Tick(50 + 100);
    EXPECT_EQ(ctl.Now.load(), 2 * 96 * 10);
    EXPECT_EQ(ctl.UsPerQuarter.load(), 1000000);
    EXPECT_EQ(ctl.UsPerTick.load(), 1000000 / 96);
    EXPECT_EQ(ctl.Numerator.load(), 3);
    EXPECT_EQ(ctl.Denominator.load(), 4);
    EXPECT_EQ(ctl.TimeSigTime.load(), 96);
    // The beat at the signature's first tick counts as sounded; the next
    // is due once the position passes 96 ticks more.
    EXPECT_EQ(ctl.BeatCount.load(), 1);
    Tick();
    EXPECT_EQ(ctl.BeatCount.load(), 2);

    // A tempo due inside a period holds from its own tick. At 19.2 tenths a
    // period, tick 50 is reached 4% into period 27; the rest of that period
    // runs at 250,000 us a quarter, 38.4 tenths a period.
    Fresh();
    ctl.Division = 96;
    ctl.Denominator = 0;
    events.Add(50, ME_TEMPO, 0, 0, 250000);
    events.Add(1000, 0x90, 60, 100, 0);
    Tick(26);
    EXPECT_EQ(ctl.Now.load(), 499);
    Tick();
    EXPECT_EQ(ctl.Now.load(), 536); // 500 + 0.9583 x 38.4
    Tick(10);
    EXPECT_EQ(ctl.Now.load(), 920);
}

// A minute of song in three-second stretches of tempos that Division 480
// does not divide (666,666 and 333,333 us a quarter among them), notes at
// uneven ticks: each note plays in the first period whose end reaches its
// exact time, sum(ticks x tempo) / Division us, at every tempo scale. A
// position that lost a fraction of a tick a period, or a tick length cut
// to whole microseconds, falls periods behind within the minute.
TEST_F(TimerEventTest, OverAMinuteOfTempoChangesEveryNotePlaysInThePeriodOfItsExactTime) {
    const std::int64_t tempos[] = {500000, 666666, 400000, 600000, 333333, 800000, 1000001};
    for (const std::int32_t scale : {100, 150, 73}) {
        Fresh();
        ctl.Denominator = 0; // no beats
        ctl.TempoScale = scale;
        const std::int64_t division = ctl.Division.load();
        // exact[i]: sum of ticks x tempo up to note i, in us x Division.
        std::vector<std::int64_t> exact;
        std::int64_t tick = 0, units = 0;
        for (int stretch = 0; stretch < 20; ++stretch) {
            const std::int64_t tempo = tempos[stretch % std::size(tempos)];
            events.Add(std::int32_t(tick), ME_TEMPO, 0, 0, std::int32_t(tempo));
            const std::int64_t ticks = 3'000'000 * division / tempo;
            for (std::int64_t t = 0; t < ticks; t += 7 + t % 5) {
                events.Add(std::int32_t(tick + t), 0x90, 60, 100, 0);
                exact.push_back(units + t * tempo);
            }
            tick += ticks;
            units += ticks * tempo;
        }
        const std::int64_t perPeriod = 100 * division * scale; // 10 ms x scale, in us x Division
        std::vector<std::int64_t> period;                      // each note's
        for (std::int64_t p = 1; events.PlayIndex.load() < events.Count && p < 20'000; ++p) {
            const std::int32_t before = events.PlayIndex.load();
            Tick();
            for (std::int32_t i = before; i < events.PlayIndex.load(); ++i)
                if (events.EventAt(i)->Status == 0x90)
                    period.push_back(p);
        }
        ASSERT_EQ(period.size(), exact.size()) << "scale " << scale;
        int wrong = 0;
        for (std::size_t i = 0; i < exact.size(); ++i) {
            const std::int64_t due = std::max<std::int64_t>(1, (exact[i] + perPeriod - 1) / perPeriod);
            if (period[i] != due && ++wrong <= 3)
                ADD_FAILURE() << "scale " << scale << ", note " << i << " at " << exact[i] / division
                              << " us played in period " << period[i] << ", due in " << due;
        }
        EXPECT_EQ(wrong, 0) << "scale " << scale;
        EXPECT_EQ(Recorder::Instance().SentList().size(), exact.size());
    }
}

struct BeatLenCase {
    std::int32_t numerator, denominator;
    int secondBeatPeriod; // first period whose position passes one beat length
};

TEST_F(TimerEventTest, BeatLengthIsDivisionTimesFourOverDenominator) {
    // The first beat comes in the first period; the second once the position
    // (96 tenths of ticks a period) passes BeatLen x 10.
    const BeatLenCase cases[] = {
        {6, 8, 26},  // 240 ticks: 2400 < 26 x 96
        {2, 2, 101}, // 960 ticks
        {4, 4, 51},  // 480 ticks
    };
    for (const BeatLenCase& c : cases) {
        Fresh();
        ctl.Numerator = c.numerator;
        ctl.Denominator = c.denominator;
        EXPECT_EQ(TickUntilBeat(1), 1);
        EXPECT_EQ(TickUntilBeat(2), c.secondBeatPeriod - 1)
            << c.numerator << "/" << c.denominator;
    }
}

TEST_F(TimerEventTest, ClickLastsDivisionTimes500OverUsPerTick) {
    Tick();
    EXPECT_EQ(ctl.BeatCount.load(), 1);
    EXPECT_EQ(ctl.BeatOffTime.load(), 96 + 2300);
    // Beat-off is posted in every period past the click until the next beat:
    // from period 25 (2400 > 2396) to period 51, the second beat's period.
    Recorder::Instance().Clear();
    Tick(50);
    EXPECT_EQ(Recorder::Instance().PostedOf(MPM_BEATOFF).size(), 27u);
    EXPECT_EQ(ctl.BeatCount.load(), 2);
}

struct MeterCase {
    std::int32_t numerator;
    std::vector<std::uint32_t> indices;
};

TEST_F(TimerEventTest, BeatIndicesAndClicksFollowTheBar) {
    const MeterCase cases[] = {
        {3, {0, 1, 2, 0, 1, 2, 0}},
        {1, {0, 0, 0, 0}},
        {0, {0, 0, 0}}, // a zero numerator gives index 0
    };
    for (const MeterCase& c : cases) {
        Fresh();
        ctl.Numerator = c.numerator;
        ctl.Metronome = true;
        ctl.DrumChannel = 9;
        ctl.MetroNote = 76;
        ctl.MetroVol = 100;
        ctl.MetroNote2 = 77;
        ctl.MetroVol2 = 60;
        TickUntilBeat(static_cast<int>(c.indices.size()));
        EXPECT_EQ(BeatIndices(), c.indices) << "numerator " << c.numerator;
        std::vector<DWORD> expectedOns;
        for (std::uint32_t i : c.indices)
            expectedOns.push_back(i == 0 ? Short(0x99, 76, 100) : Short(0x99, 77, 60));
        EXPECT_EQ(SentWithStatus(0x99), expectedOns);
        // Each click ends with the note it started with; the one before the
        // first beat (beat count 0) is not a first beat unless a bar has one.
        const std::vector<DWORD> offs = SentWithStatus(0x89);
        ASSERT_FALSE(offs.empty());
        EXPECT_EQ(offs.front(), Short(0x89, c.numerator == 3 ? 77 : 76, 0));
        for (DWORD off : offs)
            EXPECT_TRUE(off == Short(0x89, 76, 0) || off == Short(0x89, 77, 0));
    }
}

TEST_F(TimerEventTest, OneBeatPerPeriodWhenSeveralAreDue) {
    ctl.Now = 480 * 10 * 5; // five beats behind
    Tick();
    EXPECT_EQ(ctl.BeatCount.load(), 1);
    Tick(4);
    EXPECT_EQ(ctl.BeatCount.load(), 5);
}

struct ZeroCase {
    const char* field;
    std::int32_t usPerQuarter, numerator, denominator;
    std::uint16_t division;
    std::int32_t now;       // after 200 periods
    std::int32_t beatCount; // after 200 periods
};

TEST_F(TimerEventTest, ZeroDivisorsNeverStopTheTimer) {
    const ZeroCase cases[] = {
        {"tempo", 0, 4, 4, 480, 0, 0},               // no position step, no beat due
        {"Denominator", 500000, 4, 0, 480, 19200, 0}, // no beats
        {"Numerator", 500000, 0, 4, 480, 19200, 4},   // beats at index 0
        {"Division", 500000, 4, 4, 0, 0, 0},          // no position step, no beat due
    };
    for (const ZeroCase& c : cases) {
        Fresh();
        events.Add(1, 0x90, 60, 100, 0);
        ctl.UsPerQuarter = c.usPerQuarter;
        ctl.Numerator = c.numerator;
        ctl.Denominator = c.denominator;
        ctl.Division = c.division;
        ctl.Metronome = true;
        Tick(200);
        EXPECT_EQ(ctl.Now.load(), c.now) << c.field;
        EXPECT_EQ(ctl.BeatCount.load(), c.beatCount) << c.field;
        EXPECT_EQ(Recorder::Instance().PostedOf(MPM_SONGEND).empty(), c.now == 0) << c.field;
    }
}

TEST_F(TimerEventTest, DueEventsPlayInListOrderAndMetaEventsArePostedWithTheirRecord) {
    events.Add(0, 0x90, 60, 100, 0);
    events.Add(0, 0x90, 64, 90, 0); // same tick: same period, list order
    events.Add(0, ME_LYRIC, 3, 0, 0);
    events.Add(0, ME_MARKER, 0, 0, 0);
    events.Add(10, ME_TEMPO, 0, 0, 500000); // the same tempo: the periods stay as they are
    events.Add(10, ME_TIMESIG, 3, 4, 0);
    events.Add(10, ME_KEYSIG, 0xFD, 0, 0);
    events.Add(20, 0xF0, 6, 0, 0);
    events.Add(20, 0xF7, 3, 1, 0);
    events.Add(20, 0x01, 0, 0, 0); // a kind the player does not store: nothing
    events.Add(30, 0x80, 60, 0, 0);
    ctl.SongEpoch = 7;
    ctl.Denominator = 0; // no beats in the way

    Tick(); // position 96: the events at tick 0
    EXPECT_EQ(Recorder::Instance().SentMessages(),
              (std::vector<DWORD>{Short(0x90, 60, 100), Short(0x90, 64, 90)}));
    EXPECT_EQ(events.PlayIndex.load(), 4);
    Tick(); // 192: tick 10
    EXPECT_EQ(events.PlayIndex.load(), 7);
    Tick(); // 288: tick 20
    EXPECT_EQ(events.PlayIndex.load(), 10);
    EXPECT_TRUE(Recorder::Instance().PostedOf(MPM_SONGEND).empty());
    Tick(); // 384: tick 30, the last event, and the song's end
    EXPECT_EQ(events.PlayIndex.load(), 11);

    struct Expect {
        UINT msg;
        int index;
    };
    const Expect expected[] = {{MPM_SYBIL, 2},   {MPM_MARKER, 3}, {MPM_TEMPO, 4},
                               {MPM_TIMESIG, 5}, {MPM_KEYSIG, 6}, {MPM_SYSEX, 7},
                               {MPM_SYSEX, 8},   {MPM_SONGEND, -1}};
    std::vector<Posted> posted = Recorder::Instance().PostedList();
    // The signature at tick 10, applied by the timer, starts the beats.
    std::erase_if(posted, [](const Posted& p) { return p.msg == MPM_BEATOFF || p.msg == MPM_BEAT; });
    ASSERT_EQ(posted.size(), std::size(expected));
    for (std::size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(posted[i].wnd, kWnd);
        EXPECT_EQ(posted[i].msg, expected[i].msg) << i;
        EXPECT_EQ(MpmEpoch(posted[i].wParam), 7u);
        EXPECT_EQ(MpmValue(posted[i].wParam), 0u);
        const LPARAM param =
            expected[i].index < 0 ? 0 : reinterpret_cast<LPARAM>(events.EventAt(expected[i].index));
        EXPECT_EQ(posted[i].lParam, param) << i;
    }

    // The song's end again in every period until the timers stop.
    Recorder::Instance().Clear();
    Tick(5);
    EXPECT_EQ(Recorder::Instance().PostedOf(MPM_SONGEND).size(), 5u);
    EXPECT_EQ(events.PlayIndex.load(), 11);
}

TEST_F(TimerEventTest, AnEmptyListEndsAtOnce) {
    ctl.Denominator = 0;
    Tick();
    EXPECT_EQ(Recorder::Instance().PostedOf(MPM_SONGEND).size(), 1u);
}

struct ChannelCase {
    const char* what;
    bool synth;
    std::uint8_t volume;
    std::int32_t transpose;
    int offChannel; // -1: all channels on
    bool muteMSB;
    bool progMap;
    DWORD in;
    std::vector<DWORD> sent;
    std::optional<Posted> post; // wnd and epoch are checked separately
};

TEST_F(TimerEventTest, SongChannelMessagesGetVolumeTransposeSwitchesAndMaps) {
    const ChannelCase cases[] = {
        {"transposed and softened", false, 100, 5, -1, false, false, Short(0x90, 125, 100),
         {Short(0x90, 118, 73)}, {}},
        {"folded up by octaves", false, 127, -5, -1, false, false, Short(0x91, 3, 100),
         {Short(0x91, 10, 100)}, {}},
        {"velocity floors at 0", false, 50, 0, -1, false, false, Short(0x90, 60, 20),
         {Short(0x90, 60, 0)}, {}},
        {"note-off the same as note-on", false, 100, 5, -1, false, false, Short(0x80, 125, 64),
         {Short(0x80, 118, 37)}, {}},
        {"drum channel not shifted", false, 100, 5, -1, false, false, Short(0x99, 125, 100),
         {Short(0x99, 125, 73)}, {}},
        {"far transposition folds", false, 127, -1000000, -1, false, false, Short(0x90, 60, 1),
         {Short(0x90, 8, 1)}, {}},
        {"synthesizer does it itself", true, 100, 5, -1, false, false, Short(0x90, 125, 100),
         {Short(0x90, 125, 100)}, {}},
        {"switched-off channel", true, 127, 0, 3, false, false, Short(0x93, 60, 100), {}, {}},
        {"switched-off channel, note-off", false, 127, 0, 3, false, false, Short(0x83, 60, 0),
         {}, {}},
        {"pitch bend on a switched-off channel", false, 10, 5, 3, false, false,
         Short(0xE3, 0, 64), {Short(0xE3, 0, 64)}, {}},
        {"channel pressure", false, 10, 5, -1, false, false, Short(0xD3, 50, 0),
         {Short(0xD3, 50, 0)}, {}},
        {"key pressure", false, 10, 5, -1, false, false, Short(0xA0, 60, 30),
         {Short(0xA0, 60, 30)}, {}},
        {"volume controller on a switched-off channel", true, 127, 0, 3, false, false,
         Short(0xB3, 7, 90), {Short(0xB3, 7, 90)}, Posted{kWnd, MPM_CHANVOL, 3, 90}},
        {"bank select MSB muted", true, 127, 0, -1, true, false, Short(0xB0, 0, 1), {}, {}},
        {"bank select MSB", true, 127, 0, -1, false, false, Short(0xB0, 0, 1),
         {Short(0xB0, 0, 1)}, {}},
        {"bank select LSB with the MSB muted", true, 127, 0, -1, true, false,
         Short(0xB0, 32, 1), {Short(0xB0, 32, 1)}, {}},
        {"program map on", true, 127, 0, -1, false, true, Short(0xC4, 5, 0),
         {Short(0xC4, 9, 0)}, Posted{kWnd, MPM_PROGCHANGE, 4, 5}},
        {"program map off", true, 127, 0, -1, false, false, Short(0xC4, 5, 0),
         {Short(0xC4, 5, 0)}, Posted{kWnd, MPM_PROGCHANGE, 4, 5}},
    };
    for (const ChannelCase& c : cases) {
        Fresh();
        ctl.Denominator = 0; // no beats
        ctl.DrumChannel = 9;
        ctl.SynthFlag = c.synth;
        ctl.Volume = c.volume;
        ctl.Transpose = c.transpose;
        ctl.MuteMSBBank = c.muteMSB;
        ctl.EnableProgMap = c.progMap;
        ctl.ProgMap[5] = 9; // so that the map shows
        ctl.SongEpoch = 2;
        if (c.offChannel >= 0)
            ctl.ChannelOn[c.offChannel] = false;
        events.Add(0, static_cast<std::uint8_t>(c.in & 0xFF), static_cast<std::uint8_t>(c.in >> 8),
                   static_cast<std::uint16_t>(c.in >> 16), 0);
        Tick();
        EXPECT_EQ(Recorder::Instance().SentMessages(), c.sent) << c.what;
        for (const Sent& s : Recorder::Instance().SentList())
            EXPECT_EQ(s.out, kOut);
        std::vector<Posted> posted = Recorder::Instance().PostedList();
        std::erase_if(posted, [](const Posted& p) {
            return p.msg == MPM_SONGEND || p.msg == MPM_BEATOFF;
        });
        ASSERT_EQ(posted.size(), c.post ? 1u : 0u) << c.what;
        if (c.post) {
            EXPECT_EQ(posted[0].wnd, kWnd);
            EXPECT_EQ(posted[0].msg, c.post->msg) << c.what;
            EXPECT_EQ(MpmEpoch(posted[0].wParam), 2u);
            EXPECT_EQ(MpmValue(posted[0].wParam), c.post->wParam) << c.what;
            EXPECT_EQ(posted[0].lParam, c.post->lParam) << c.what;
        }
    }
}

TEST_F(TimerEventTest, WithoutTheServicesNothingIsCalled) {
    MidiHookSetServices(nullptr);
    events.Add(0, 0x90, 60, 100, 0);
    Tick(3);
    SecEvent(2, 0, kWnd, 0, 0);
    EXPECT_TRUE(Recorder::Instance().PostedList().empty());
    EXPECT_TRUE(Recorder::Instance().SentList().empty());
    EXPECT_EQ(events.PlayIndex.load(), 1); // the song still moves
}

TEST_F(TimerEventTest, SecEventPostsAnEmptyMessageToItsWindow) {
    SecEvent(2, 0, 0x4242, 0, 0);
    const std::vector<Posted> posted = Recorder::Instance().PostedList();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wnd, HWND(0x4242));
    EXPECT_EQ(posted[0].msg, MPM_WM_NULL);
    EXPECT_EQ(posted[0].wParam, 0u);
    EXPECT_EQ(posted[0].lParam, 0);
}

} // namespace
} // namespace tcr::test

namespace tcr::test {
namespace {

// Extreme and degenerate settings in every combination the draw gives: each
// period must return (a division by zero or an overflow would stop the test,
// and under UBSan every signed overflow does), keep the play index inside
// the list, and fold transposed notes into 0..127.
TEST_F(TimerEventTest, ExtremeSettingsNeverStopThePeriod) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const std::int32_t picks[] = {0, 1, -1, 2, 3, 100, 480, 1041, -12, kMax, kMin, kMax - 1, kMin + 1};
    std::uint32_t seed = 2024;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    auto pick = [&] { return picks[(next() >> 8) % std::size(picks)]; };
    for (int round = 0; round < 3000; ++round) {
        Fresh();
        for (int i = 0; i < 6; ++i) {
            const std::uint32_t r = next();
            events.Add(pick(), std::uint8_t(r >> 24), std::uint8_t(r >> 16), std::uint16_t(r), pick());
        }
        ctl.UsPerTick = pick();
        ctl.Numerator = pick();
        ctl.Denominator = pick();
        ctl.TempoScale = pick();
        ctl.Now = pick();
        ctl.BeatOffTime = pick();
        ctl.BeatCount = pick();
        ctl.TimeSigTime = pick();
        ctl.Transpose = pick();
        ctl.StartDelay = (next() >> 8) % 2;
        ctl.Division = std::uint16_t(next() >> 8);
        ctl.Volume = std::uint8_t((next() >> 8) % 128);
        ctl.DrumChannel = std::uint8_t((next() >> 8) % 16);
        ctl.SynthFlag = (next() >> 8) % 2 != 0;
        ctl.Metronome = (next() >> 8) % 2 != 0;
        ctl.EnableProgMap = (next() >> 8) % 2 != 0;
        Tick(4);
        ASSERT_GE(events.PlayIndex.load(), 0);
        ASSERT_LE(events.PlayIndex.load(), events.Count);
        if (ctl.SynthFlag.load())
            continue;
        for (DWORD m : Recorder::Instance().SentMessages()) {
            if ((m & 0xE0) == 0x80 && (m & 0x0F) != ctl.DrumChannel.load()) {
                ASSERT_LT((m >> 8) & 0xFF, 128u) << "round " << round;
            }
        }
    }
}

} // namespace
} // namespace tcr::test
