// The timed event list: block table, lookups, the time search and the sort.
#include "MidiShared.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace tcr {
namespace {

std::vector<std::int32_t> Times(const TMidiStream& s)
{
    std::vector<std::int32_t> t;
    for (int i = 0; i < s.Count; ++i)
        t.push_back(s.EventAt(i)->Time);
    return t;
}

TEST(MidiStream, EmptyListFindsNothing)
{
    TMidiStream s;
    EXPECT_EQ(s.EventAt(0), nullptr);
    EXPECT_EQ(s.EventAt(-1), nullptr);
    EXPECT_EQ(s.Find(ME_TEMPO, 0, false), nullptr);
    // The result is 0 here too, so it does not prove that a record exists; check Count or EventAt
    // before using it.
    EXPECT_EQ(s.IndexBefore(0), 0);
    EXPECT_EQ(s.IndexBefore(12345), 0);
    EXPECT_EQ(s.BlockCount, 0);
    // An empty list counts its current block as full, so the first Add starts a block without a
    // special case.
    EXPECT_EQ(s.BlockFill, MidiBlockSize);
}

TEST(MidiStream, AddFillsBlocksAndKeepsCounters)
{
    TMidiStream s;
    for (int i = 0; i < 513; ++i)
        s.Add(i * 10, 0x90, std::uint8_t(i & 0x7F), 100, 0);
    s.Add(7, ME_TIMESIG, 3, 4, 0);
    // 514 records are one full block of 512 and 2 more in the second.
    EXPECT_EQ(s.BlockCount, 2);
    EXPECT_EQ(s.BlockFill, 2);
    EXPECT_EQ(s.Count, 514);
    // The highest time so far, 512 * 10. The later record at time 7 does not lower it.
    EXPECT_EQ(s.MaxTime, 5120);
    EXPECT_EQ(s.TimeSigCount, 1);
    EXPECT_FALSE(s.Sorted);
    ASSERT_NE(s.EventAt(512), nullptr);
    EXPECT_EQ(s.EventAt(512)->Time, 5120);
    EXPECT_EQ(s.EventAt(512)->Data1, 512 & 0x7F);
    EXPECT_EQ(s.EventAt(513)->Status, ME_TIMESIG);
    EXPECT_EQ(s.EventAt(514), nullptr);
    // A record's slot stays where it was while the list grows.
    TMidiEventRec* first = s.EventAt(0);
    // Growth adds blocks and does not move old ones, so a pointer to a record outlives later Adds.
    for (int i = 0; i < 2000; ++i)
        s.Add(0, 0x80, 0, 0, 0);
    EXPECT_EQ(s.EventAt(0), first);
}

TEST(MidiStream, NegativeTimesDoNotRaiseMaxTime)
{
    TMidiStream s;
    s.Add(-5, 0x90, 1, 1, 0);
    // MaxTime starts at 0, so it stays there for a list with nothing but negative times.
    EXPECT_EQ(s.MaxTime, 0);
}

TEST(MidiStream, FullTableRaisesOutOfBuffers)
{
    TMidiStream s;
    for (int i = 0; i < MidiMaxEvents; ++i)
        s.Add(i, 0x90, 60, 100, 0);
    // ASSERT stops at the first empty slot instead of reporting each one.
    for (int b = 0; b < MidiMaxBlocks; ++b)
        ASSERT_NE(s.Blocks[b], nullptr) << b;
    try {
        s.Add(0, 0x90, 60, 100, 0);
        FAIL() << "no exception";
    } catch (const EOutOfBuffers& e) {
        EXPECT_STREQ(e.what(), "Out of buffers");
    }
    // The refused Add leaves the count and the records as they were.
    EXPECT_EQ(s.Count, MidiMaxEvents);
    EXPECT_EQ(s.EventAt(MidiMaxEvents - 1)->Time, MidiMaxEvents - 1);
    s.Clear();
    EXPECT_EQ(s.Count, 0);
    EXPECT_EQ(s.BlockCount, 0);
    EXPECT_EQ(s.Blocks[0], nullptr);
    s.Add(1, 0x90, 60, 100, 0);   // usable again
    EXPECT_EQ(s.Count, 1);
}

TEST(MidiStream, ReservedRoomChangesNothingButWhereTheBlocksLie)
{
    // Room for a large song; a hint for a small one or a list in use is
    // ignored.
    TMidiStream s;
    s.Reserve(MidiMaxEvents);
    EXPECT_NE(s.Arena, nullptr);
    for (int i = 0; i < MidiMaxEvents; ++i)
        s.Add(i, 0x90, 60, 100, 0);
    EXPECT_EQ(s.BlockCount, MidiMaxBlocks);
    EXPECT_EQ(s.EventAt(MidiMaxEvents - 1)->Time, MidiMaxEvents - 1);
    // Reserving ahead does not raise the limit.
    EXPECT_THROW(s.Add(0, 0x90, 60, 100, 0), EOutOfBuffers);
    s.Sort();
    EXPECT_EQ(s.EventAt(12345)->Time, 12345);
    s.Clear();
    EXPECT_EQ(s.Arena, nullptr);
    EXPECT_EQ(s.Blocks[0], nullptr);
    // Too small a hint to be worth an arena, so blocks are then allocated one by one as usual.
    s.Reserve(100);
    EXPECT_EQ(s.Arena, nullptr);
    s.Add(1, 0x90, 60, 100, 0);
    s.Reserve(MidiMaxEvents);
    EXPECT_EQ(s.Arena, nullptr);
    EXPECT_EQ(s.Count, 1);
}

// Clear drops records and counters but not these two fields, so code that reuses a list must set
// PlayIndex itself.
TEST(MidiStream, ClearKeepsSortedAndPlayIndex)
{
    TMidiStream s;
    s.Add(1, 0x90, 1, 1, 0);
    s.Sort();
    s.PlayIndex = 7;
    s.Clear();
    EXPECT_TRUE(s.Sorted);
    EXPECT_EQ(s.PlayIndex.load(), 7);
    EXPECT_EQ(s.MaxTime, 0);
    EXPECT_EQ(s.TimeSigCount, 0);
}

TEST(MidiStream, FindCountsMatchesFromZero)
{
    TMidiStream s;
    s.Add(0, ME_TIMESIG, 4, 4, 0);
    s.Add(10, 0x91, 60, 100, 0);
    s.Add(1920, ME_TIMESIG, 3, 4, 0);
    s.Add(20, 0x9A, 61, 100, 0);
    s.Add(3840, ME_TIMESIG, 6, 8, 0);
    // Matches count from 0 in list order, not by time: number 1 is the second time signature, at
    // 1920.
    ASSERT_NE(s.Find(ME_TIMESIG, 1, false), nullptr);
    EXPECT_EQ(s.Find(ME_TIMESIG, 1, false)->Time, 1920);
    EXPECT_EQ(s.Find(ME_TIMESIG, 3, false), nullptr);
    // Without the last argument the status must match exactly, and no record has 0x90. With it the
    // channel is ignored, so 0x91 and 0x9A both match and number 1 is the one with Data1 61.
    EXPECT_EQ(s.Find(0x90, 0, false), nullptr);
    ASSERT_NE(s.Find(0x90, 1, true), nullptr);
    EXPECT_EQ(s.Find(0x90, 1, true)->Data1, 61);
}

TEST(MidiStream, IndexBeforeFindsLastEarlierRecord)
{
    TMidiStream s;
    // Three blocks: times 0, 2, 4, ... (even), so odd targets fall between.
    for (int i = 0; i < 1200; ++i)
        s.Add(i * 2, 0x90, 1, 1, 0);
    s.Sort();
    // The record must be strictly earlier. Record 512 has time 1024, so 1024 gives 511 and 1025
    // gives 512, which also crosses from the first block to the second. Time 0 has nothing before
    // it and gives 0, the same as time 2.
    const struct {
        std::int32_t time;
        int index;
    } cases[] = {
        {0, 0},      {1, 0},       {2, 0},       {3, 1},       {4, 1},
        {1022, 510}, {1024, 511},  {1025, 512},  {1026, 512},  {1027, 513},
        {2400, 1199}, {99999, 1199},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.IndexBefore(c.time), c.index) << "time " << c.time;
}

TEST(MidiStream, SortOrdersByTime)
{
    const std::vector<std::vector<std::int32_t>> cases = {
        {5, 3, 5, 1},
        {2, 1},
        {1, 2},
        {3, 1, 2},
        {7, 7, 7, 7, 7},
        {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
        {-3, 5, -10, 0},
    };
    for (const auto& times : cases) {
        TMidiStream s;
        for (std::size_t i = 0; i < times.size(); ++i)
            s.Add(times[i], 0x90, std::uint8_t(i), 0, 0);
        s.Sort();
        auto expected = times;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Times(s), expected);
        EXPECT_TRUE(s.Sorted);
    }
}

TEST(MidiStream, SortKeepsEveryRecordAcrossBlocks)
{
    // The fixed seed gives the same times on each run, so a failure can be repeated.
    std::mt19937 rng(42);
    // A range of 3 makes long runs of equal times, and 100000 makes them rare.
    for (int range : {3, 50, 100000}) {
        TMidiStream s;
        std::map<std::pair<std::int32_t, int>, int> before;
        for (int i = 0; i < 5000; ++i) {
            const std::int32_t t = std::int32_t(rng() % unsigned(range));
            // Value is the running number and so marks each record. Data2 repeats it, which shows
            // up a sort that moves some fields without the others.
            s.Add(t, 0x90, std::uint8_t(i & 0x7F), std::uint16_t(i), i);
            ++before[{t, i}];
        }
        s.Sort();
        std::map<std::pair<std::int32_t, int>, int> after;
        for (int i = 0; i < s.Count; ++i) {
            const TMidiEventRec* r = s.EventAt(i);
            ++after[{r->Time, r->Value}];
            EXPECT_EQ(r->Data2, std::uint16_t(r->Value));   // records move whole
            if (i > 0) {
                ASSERT_LE(s.EventAt(i - 1)->Time, r->Time) << "index " << i;
            }
        }
        // Equal maps mean that no record was lost or doubled.
        EXPECT_EQ(before, after);
    }
}

TEST(MidiStream, SortKeepsTheOrderOfEqualTimes)
{
    // Track 1 then track 2 of a file: a repeated key (off, then on again at
    // the same tick) and a program change before the first note.
    TMidiStream s;
    s.Add(0, 0xC0, 5, 0, 0);
    s.Add(0, 0x90, 60, 100, 0);
    s.Add(480, 0x80, 60, 0, 0);
    s.Add(480, 0x90, 60, 100, 0);
    s.Add(960, 0x80, 60, 0, 0);
    s.Add(0, 0xC1, 7, 0, 0);
    s.Add(0, 0x91, 64, 100, 0);
    s.Add(480, 0x81, 64, 0, 0);
    s.Add(480, 0x91, 64, 100, 0);
    s.Sort();
    std::vector<std::uint8_t> status;
    for (int i = 0; i < s.Count; ++i)
        status.push_back(s.EventAt(i)->Status);
    // At 480 each off must stay ahead of its on; swapped, the repeated note would be cut off as it
    // starts. Likewise 0xC0 must stay before 0x90 at 0, so the note sounds with its program.
    EXPECT_EQ(status, (std::vector<std::uint8_t>{0xC0, 0x90, 0xC1, 0x91, 0x80, 0x90, 0x81, 0x91, 0x80}));
}

TEST(MidiStream, SortingASortedListDoesNothing)
{
    TMidiStream s;
    s.Add(2, 0x90, 0, 0, 0);
    s.Add(1, 0x90, 1, 0, 0);
    s.Sort();
    // Disorder the list behind Sorted's back: the second call must not look.
    std::swap(*s.EventAt(0), *s.EventAt(1));
    s.Sort();
    // The swap turned 1, 2 into 2, 1, and that order survives because Sort trusts the flag. Code
    // that edits times in place cannot count on a later Sort while Sorted is still set.
    EXPECT_EQ(Times(s), (std::vector<std::int32_t>{2, 1}));
}

} // namespace
} // namespace tcr
