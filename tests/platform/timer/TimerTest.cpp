// The multimedia timers on the real timer thread: deadlines, one-shots, kill.
#include "platform/timer/Timer.h"

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace tcr {
namespace {

using namespace std::chrono_literals;

std::int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Waits (up to a generous limit) until pred holds.
template <class Pred> bool WaitFor(Pred pred, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// What one timer's callbacks saw.
struct Probe {
  static constexpr int kMax = 64;
  std::atomic<int> calls{0};
  std::int64_t at[kMax] = {};          // callback start times, written by the timer thread
  std::thread::id thread[kMax];
  std::chrono::milliseconds work{0};   // how long each callback takes
  std::atomic<bool> inside{false};
  std::atomic<bool> entered{false};
  std::atomic<bool> left{false};
  std::atomic<int> stopAfter{kMax};    // the callback ignores calls past this
  std::atomic<UINT> killResult{12345};
  std::atomic<UINT> ownId{0};
  std::atomic<bool>* overlap = nullptr; // set when two callbacks ran at once
};

void Record(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* p = reinterpret_cast<Probe*>(user);
  const int n = p->calls.load();
  if (n >= p->stopAfter.load())
    return;
  static std::atomic<int> running{0};
  if (running.fetch_add(1) != 0 && p->overlap)
    p->overlap->store(true);
  p->at[n] = NowNs();
  p->thread[n] = std::this_thread::get_id();
  p->entered = true;
  if (p->work.count())
    std::this_thread::sleep_for(p->work);
  if (p->ownId.load() == id)
    p->killResult = timeKillEvent(id);
  p->left = true;
  running.fetch_sub(1);
  p->calls.store(n + 1);
}

TEST(Timer, PeriodicDeadlinesStayOnTheGridWhenCallbacksTakeTime) {
  // Each callback takes 5 ms of a 10 ms period. Sleeping "period after the
  // callback" would drift 5 ms per period (125 ms over 25); absolute deadlines
  // keep every callback on its grid point.
  Probe p;
  p.work = 5ms;
  p.stopAfter = 25;
  const std::int64_t start = NowNs();
  const UINT id = timeSetEvent(10, 0, &Record, reinterpret_cast<DWORD_PTR>(&p), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(WaitFor([&] { return p.calls.load() >= 25; }));
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  for (int k = 0; k < 25; ++k) {
    const std::int64_t grid = start + std::int64_t(k + 1) * 10'000'000;
    EXPECT_GE(p.at[k], grid) << "callback " << k << " ran before its deadline";
  }
  // Drifting, the late half would be 60 ms or more behind; a single slow
  // wake-up on a busy machine does not move the median.
  std::vector<std::int64_t> late;
  for (int k = 0; k < 25; ++k)
    late.push_back(p.at[k] - (start + std::int64_t(k + 1) * 10'000'000));
  std::nth_element(late.begin(), late.begin() + 12, late.end());
  EXPECT_LT(late[12], 30'000'000) << "callbacks drifted off the 10 ms grid";
}

TEST(Timer, OneShotRunsOnceThenIsGone) {
  Probe p;
  const std::int64_t start = NowNs();
  const UINT id = timeSetEvent(5, 1, &Record, reinterpret_cast<DWORD_PTR>(&p), TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(WaitFor([&] { return p.calls.load() == 1; }));
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(p.calls.load(), 1);
  EXPECT_GE(p.at[0] - start, 5'000'000);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(Timer, KillWaitsForARunningCallbackAndNothingRunsAfterIt) {
  Probe p;
  p.work = 60ms;
  const UINT id = timeSetEvent(2, 0, &Record, reinterpret_cast<DWORD_PTR>(&p), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(WaitFor([&] { return p.entered.load(); }));
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  EXPECT_TRUE(p.left.load()) << "kill returned while the callback was still running";
  const int calls = p.calls.load();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(p.calls.load(), calls);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(Timer, KillFromTheTimerThreadIsRefusedAndTheTimerGoesOn) {
  Probe p;
  p.stopAfter = 3;
  // The callback kills its own timer; the id is known only after the set.
  const UINT id = timeSetEvent(5, 0, &Record, reinterpret_cast<DWORD_PTR>(&p), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  p.ownId = id;
  ASSERT_TRUE(WaitFor([&] { return p.calls.load() >= 3; }));
  EXPECT_EQ(p.killResult.load(), TIMERR_NOCANDO);
  EXPECT_FALSE(IsTimerThread());
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
}

TEST(Timer, TimersThatCannotBeCreatedReturnZero) {
  Probe p;
  const auto user = reinterpret_cast<DWORD_PTR>(&p);
  EXPECT_EQ(timeSetEvent(10, 0, nullptr, user, TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(0, 0, &Record, user, TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(TIME_PERIODMAX + 1, 0, &Record, user, TIME_ONESHOT), 0u);
  EXPECT_EQ(timeSetEvent(10, 0, &Record, user, 7), 0u);
  EXPECT_EQ(timeKillEvent(0), MMSYSERR_INVALPARAM);
  EXPECT_EQ(timeKillEvent(0xFFFFFFF0u), MMSYSERR_INVALPARAM);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(p.calls.load(), 0);
}

TEST(Timer, AllCallbacksRunOneAtATimeOnOneThread) {
  std::atomic<bool> overlap{false};
  Probe a, b;
  a.overlap = b.overlap = &overlap;
  a.work = b.work = 1ms;
  a.stopAfter = b.stopAfter = 20;
  const UINT ia = timeSetEvent(3, 0, &Record, reinterpret_cast<DWORD_PTR>(&a), TIME_PERIODIC);
  const UINT ib = timeSetEvent(7, 0, &Record, reinterpret_cast<DWORD_PTR>(&b), TIME_PERIODIC);
  ASSERT_NE(ia, 0u);
  ASSERT_NE(ib, 0u);
  EXPECT_NE(ia, ib);
  ASSERT_TRUE(WaitFor([&] { return a.calls.load() >= 20 && b.calls.load() >= 20; }));
  EXPECT_EQ(timeKillEvent(ia), TIMERR_NOERROR);
  EXPECT_EQ(timeKillEvent(ib), TIMERR_NOERROR);
  EXPECT_FALSE(overlap.load());
  for (int k = 0; k < 20; ++k) {
    EXPECT_EQ(a.thread[k], a.thread[0]);
    EXPECT_EQ(b.thread[k], a.thread[0]);
  }
  EXPECT_NE(a.thread[0], std::this_thread::get_id());
}

TEST(Timer, AShortTimerSetAfterALongOneIsNotHeldUp) {
  Probe slow, fast;
  const UINT is = timeSetEvent(2000, 0, &Record, reinterpret_cast<DWORD_PTR>(&slow), TIME_PERIODIC);
  const std::int64_t start = NowNs();
  const UINT iff = timeSetEvent(10, 0, &Record, reinterpret_cast<DWORD_PTR>(&fast), TIME_ONESHOT);
  ASSERT_NE(is, 0u);
  ASSERT_NE(iff, 0u);
  ASSERT_TRUE(WaitFor([&] { return fast.calls.load() == 1; }));
  EXPECT_LT(fast.at[0] - start, 1'000'000'000LL);
  EXPECT_EQ(slow.calls.load(), 0);
  EXPECT_EQ(timeKillEvent(is), TIMERR_NOERROR);
}

// After a stall the missed periods run back to back, so a song keeps its
// time; after a stall of more than 100 ms (a suspended machine) they are
// skipped and the timer goes on from the next point of its grid.
struct StallCase {
  std::chrono::milliseconds stall;
  bool catchUp;
};

TEST(Timer, MissedPeriodsCatchUpAfterAShortStallAndAreSkippedAfterALongOne) {
  for (const StallCase c : {StallCase{45ms, true}, StallCase{250ms, false}}) {
    Probe p;
    p.stopAfter = 8;
    struct Ctx {
      Probe* probe;
      std::chrono::milliseconds stall;
      std::int64_t stallEnd; // written by the timer thread
    } ctx{&p, c.stall, 0};
    const UINT id = timeSetEvent(10, 0, [](UINT id, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
      auto* ctx = reinterpret_cast<Ctx*>(user);
      const bool first = ctx->probe->calls.load() == 0;
      if (first) {
        std::this_thread::sleep_for(ctx->stall);
        ctx->stallEnd = NowNs();
      }
      Record(id, msg, reinterpret_cast<DWORD_PTR>(ctx->probe), 0, 0);
    }, reinterpret_cast<DWORD_PTR>(&ctx), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitFor([&] { return p.calls.load() >= 8; }));
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    if (c.catchUp) {
      // Four periods were missed: they come at once after the stall.
      EXPECT_LT(p.at[4] - ctx.stallEnd, 5'000'000) << "the missed periods did not catch up";
    } else {
      // One late period, then the grid again: not 24 periods back to back.
      EXPECT_GT(p.at[3] - p.at[1], 5'000'000) << "the missed periods ran back to back";
    }
  }
}

// A callback may set a new timer.
Probe g_chained;
void SetAnother(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  timeSetEvent(3, 0, &Record, reinterpret_cast<DWORD_PTR>(&g_chained), TIME_ONESHOT);
}

TEST(Timer, ACallbackCanSetATimer) {
  ASSERT_NE(timeSetEvent(3, 0, &SetAnother, 0, TIME_ONESHOT), 0u);
  EXPECT_TRUE(WaitFor([] { return g_chained.calls.load() == 1; }));
}

} // namespace
} // namespace tcr
