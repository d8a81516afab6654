// The audio output rests while nothing sounds and wakes at the next message.
#include "platform/midi/AudioRest.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace tcr {
namespace {

using namespace std::chrono_literals;

// Waits up to five seconds for the condition.
template <class F> bool Eventually(F f)
{
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!f()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Stands in for the audio output. The members are atomic because the hooks run on another thread
// than the test, which polls these values while it waits.
struct FakeOutput {
    std::atomic<bool> open{true};
    std::atomic<int> voices{0};
    std::atomic<bool> refuse{false};
    std::atomic<int> opens{0}, closes{0};
    AudioRest::Hooks Hooks()
    {
        // The hooks come in the order open, close and count of sounding voices. They capture this,
        // so the fake has to outlive the AudioRest that uses it.
        return {[this] {
                    // The attempt is counted before a refusal, so a test can see a failed reopen
                    // as well.
                    ++opens;
                    if (refuse)
                        return false;
                    open = true;
                    return true;
                },
                [this] {
                    ++closes;
                    open = false;
                },
                [this] { return voices.load(); }};
    }
};

TEST(AudioRest, ClosesWhenSilentAndOpensAtTheNextMessage)
{
    FakeOutput out;
    AudioRest rest(out.Hooks(), 60ms, 10ms);
    // Both sides are awaited, since the fake's flag and the state of AudioRest need not change at
    // the same instant.
    ASSERT_TRUE(Eventually([&] { return !out.open && !rest.Open(); }));
    EXPECT_EQ(rest.Rests(), 1);
    rest.Activity();
    ASSERT_TRUE(Eventually([&] { return out.open && rest.Open(); }));
    EXPECT_EQ(out.opens, 1);
    // It rests again after the next quiet spell.
    ASSERT_TRUE(Eventually([&] { return rest.Rests() == 2; }));
    EXPECT_FALSE(out.open);
}

TEST(AudioRest, SoundingVoicesAndSteadyMessagesKeepTheOutputOpen)
{
    FakeOutput out;
    out.voices = 3;
    AudioRest rest(out.Hooks(), 200ms, 10ms);
    // The wait of 500 ms is well beyond the rest time of 200 ms, so only the three voices can be
    // keeping the output open.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(out.open);
    out.voices = 0;
    // Thirty messages about 10 ms apart last some 300 ms, longer than the 200 ms of quiet needed.
    // Each message has to restart the count for the output to stay open.
    for (int i = 0; i < 30; ++i) {
        rest.Activity();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(out.open);
    EXPECT_EQ(out.closes, 0);
    ASSERT_TRUE(Eventually([&] { return !out.open; }));
}

TEST(AudioRest, AFailedReopenWaitsForTheNextMessageAndTheEndLeavesTheOutputAsItIs)
{
    FakeOutput out;
    {
        // The inner scope ends the AudioRest while the output is open, so the check after it sees
        // what the destructor did.
        AudioRest rest(out.Hooks(), 30ms, 5ms);
        ASSERT_TRUE(Eventually([&] { return !rest.Open(); }));
        out.refuse = true;
        rest.Activity();
        ASSERT_TRUE(Eventually([&] { return out.opens == 1; }));
        // This is over three times the rest time of 30 ms, long enough for a repeated attempt to
        // show up in the count.
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(out.opens, 1); // no retry loop
        out.refuse = false;
        rest.Activity();
        ASSERT_TRUE(Eventually([&] { return out.open.load(); }));
    }
    EXPECT_TRUE(out.open); // the destructor closes nothing
}

} // namespace
} // namespace tcr
