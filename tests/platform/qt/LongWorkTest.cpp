// The long-work scope: the main window's input off, the hourglass, events
// processed and the cancel flag, everything restored on every exit.
#include "platform/core/Cursor.h"
#include "platform/qt/QtLongWork.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace tcr::test {
namespace {

class LongWork : public ::testing::Test {
protected:
    bool input = true;
    std::vector<bool> switched;
    std::vector<bool> pointer;
    CursorHook previousHook;

    void SetUp() override
    {
        SetMainInput({[this] { return input; },
                      [this](bool on) {
                          input = on;
                          switched.push_back(on);
                      }});
        previousHook = SetCursorHook([this](bool busy) { pointer.push_back(busy); });
    }
    void TearDown() override
    {
        SetMainInput({});
        SetCursorHook(previousHook);
    }
};

TEST_F(LongWork, NestedScopesTurnTheInputOffOnceAndRestoreItAfterAnException)
{
    try {
        TLongWork outer;
        EXPECT_FALSE(input);
        {
            TLongWork inner; // the input is off already: left to the outer scope
            EXPECT_FALSE(input);
        }
        EXPECT_FALSE(input);
        throw std::runtime_error("the scan failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(input);
    EXPECT_EQ(switched, (std::vector<bool>{false, true}));
    EXPECT_EQ(pointer, (std::vector<bool>{true, false}));
    EXPECT_EQ(HourglassDepth(), 0);

    // Input that was off before (the about box is up) stays off.
    input = false;
    switched.clear();
    {
        TLongWork work;
    }
    EXPECT_FALSE(input);
    EXPECT_TRUE(switched.empty());
}

TEST_F(LongWork, KeepGoingProcessesEventsAndStopsOnceCancelled)
{
    TLongWork work;
    std::vector<std::pair<std::int64_t, std::int64_t>> shown;
    work.OnProgress = [&](std::int64_t done, std::int64_t total) { shown.push_back({done, total}); };
    // The click on Cancel arrives as an event while the work runs.
    QTimer::singleShot(0, [&] { work.Cancel(); });
    int steps = 0;
    TWorkProgress& progress = work; // what a worker sees
    while (steps < 1000) {
        progress.Progress(++steps, 1000);
        if (!progress.KeepGoing())
            break;
    }
    EXPECT_TRUE(progress.Cancelled());
    EXPECT_LT(steps, 1000);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), (std::pair<std::int64_t, std::int64_t>{steps, 1000}));
}

TEST(QuietWork, IsACancelFlag)
{
    TQuietWork work;
    EXPECT_TRUE(work.KeepGoing());
    work.Cancel();
    EXPECT_FALSE(work.KeepGoing());
}

} // namespace
} // namespace tcr::test
