// TimerEvent on the real timer thread, with the user-interface side changing
// the control record and feeding MIDI input from its own thread meanwhile.
#include "platform/timer/Timer.h"
#include "tests/midihook/HookTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tcr::test {
namespace {

using namespace std::chrono_literals;

TEST(PlaybackThread, EveryNotePlaysWithinOnePeriodOfItsTimeAndTheSongEnds) {
    Recorder& rec = Recorder::Instance();
    rec.Install();
    rec.Clear();
    TMidiStream events;
    TMidiControl ctl;
    InitControl(ctl, events);
    ctl.Denominator = 0; // no beat-offs between the notes
    constexpr int kNotes = 20;
    constexpr int kStep = 48; // ticks: 50 ms at 1041.67 us per tick
    for (int i = 0; i < kNotes; ++i)
        events.Add(i * kStep, 0x90, static_cast<std::uint8_t>(40 + i), 100, 0);

    const std::int64_t start = MonotonicNs();
    const UINT id = timeSetEvent(10, 0, &TimerEvent, reinterpret_cast<DWORD_PTR>(&ctl), TIME_PERIODIC);
    ASSERT_NE(id, 0u);

    // Meanwhile: settings change and MIDI input arrives on other threads.
    std::atomic<bool> done{false};
    std::thread input([&] {
        while (!done.load()) {
            midiHandler(1, 0x3C3, reinterpret_cast<DWORD_PTR>(&ctl), Short(0xB5, 1, 0), 0);
            std::this_thread::sleep_for(3ms);
        }
    });
    for (int i = 0; i < 200 && rec.PostedOf(MPM_SONGEND).empty(); ++i) {
        ctl.ChannelOn[5] = (i % 2) != 0;
        ctl.Transpose = i % 3;
        ctl.MuteMSBBank = (i % 2) == 0;
        std::this_thread::sleep_for(10ms);
    }
    done = true;
    input.join();
    ASSERT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    const std::size_t endsAtKill = rec.PostedOf(MPM_SONGEND).size();
    EXPECT_GE(endsAtKill, 1u);

    std::vector<Sent> notes;
    for (const Sent& s : rec.SentList())
        if ((s.msg & 0xFF) == 0x90)
            notes.push_back(s);
    ASSERT_EQ(notes.size(), std::size_t(kNotes));
    for (int i = 0; i < kNotes; ++i) {
        EXPECT_EQ(notes[i].msg, Short(0x90, 40 + i, 100));
        // The tempo map's time of the note: ticks x 500,000 / 480 us.
        const std::int64_t due = start + std::int64_t(i) * kStep * 500000 / 480 * 1000;
        EXPECT_GE(notes[i].at, due) << "note " << i << " came early";
        // One period, and room for a busy machine.
        EXPECT_LT(notes[i].at - due, 10'000'000 + 40'000'000) << "note " << i << " came late";
    }
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(rec.PostedOf(MPM_SONGEND).size(), endsAtKill) << "the timer ran after its kill";
    MidiHookSetServices(nullptr);
}

} // namespace
} // namespace tcr::test
