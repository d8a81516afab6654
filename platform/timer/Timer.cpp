// The timer thread: one thread runs every timer's callback at absolute
// deadlines on CLOCK_MONOTONIC, sleeping with clock_nanosleep(TIMER_ABSTIME).
//
// With no timer the thread waits on a condition variable until one is set.
// With timers it sleeps until the next deadline, but never longer than
// kMaxSleep at a time, so that a timer set meanwhile whose deadline comes
// before the one being slept for is picked up within kMaxSleep. The player's
// 10 ms timer always has its next deadline within kMaxSleep, so each period
// costs one wake-up.
#include "platform/timer/Timer.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tcr {
namespace {

using Nanos = std::int64_t;

constexpr Nanos kMillisecond = 1'000'000;
// The longest single sleep while timers exist.
constexpr Nanos kMaxSleep = 10 * kMillisecond;
// A periodic timer that has fallen this far behind its grid (a suspended
// machine, a stopped debugger) skips the missed periods instead of running
// them back to back.
constexpr Nanos kMaxCatchUp = 100 * kMillisecond;

thread_local bool tl_onTimerThread = false;

Nanos MonotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return Nanos(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void SleepUntil(Nanos deadline) {
  timespec ts{};
  ts.tv_sec = deadline / 1'000'000'000;
  ts.tv_nsec = deadline % 1'000'000'000;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

struct Timer {
  UINT id;
  Nanos period;
  Nanos next; // absolute deadline of the next callback
  LPTIMECALLBACK callback;
  DWORD_PTR user;
  bool periodic;
};

class TimerService {
public:
  ~TimerService() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
      if (tl_onTimerThread)
        thread_.detach(); // the process is ending from inside a callback
      else
        thread_.join();
    }
  }

  UINT Set(UINT delay, LPTIMECALLBACK callback, DWORD_PTR user, UINT kind) {
    if (!callback || delay < TIME_PERIODMIN || delay > TIME_PERIODMAX)
      return 0;
    if (kind != TIME_ONESHOT && kind != TIME_PERIODIC)
      return 0;
    std::unique_lock lock(mutex_);
    if (quit_)
      return 0;
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { Run(); });
      } catch (const std::system_error&) {
        return 0;
      }
    }
    const UINT id = NewId();
    const Nanos period = Nanos(delay) * kMillisecond;
    try {
      timers_.push_back(
          Timer{id, period, MonotonicNow() + period, callback, user, kind == TIME_PERIODIC});
    } catch (const std::bad_alloc&) {
      return 0;
    }
    lock.unlock();
    wake_.notify_all();
    return id;
  }

  MMRESULT Kill(UINT id) {
    if (tl_onTimerThread)
      return TIMERR_NOCANDO;
    std::unique_lock lock(mutex_);
    const auto it = std::find_if(timers_.begin(), timers_.end(),
                                 [id](const Timer& t) { return t.id == id; });
    const bool found = it != timers_.end();
    if (found)
      timers_.erase(it);
    if (!found && (id == 0 || running_ != id))
      return MMSYSERR_INVALPARAM;
    // A one-shot timer is already off the list while its callback runs; it
    // counts as killed once that callback has returned.
    finished_.wait(lock, [&] { return running_ != id; });
    return TIMERR_NOERROR;
  }

private:
  UINT NewId() {
    for (;;) {
      const UINT id = nextId_++;
      if (id == 0)
        continue;
      const bool used = std::any_of(timers_.begin(), timers_.end(),
                                    [id](const Timer& t) { return t.id == id; });
      if (!used && id != running_)
        return id;
    }
  }

  static void RaisePriority() {
    // Aim for the deadline itself rather than the default 50 us slack.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    // A real-time priority where the system allows it (it usually needs a
    // privilege); otherwise the thread keeps the normal one.
    sched_param param{};
    param.sched_priority = std::min(sched_get_priority_max(SCHED_FIFO), 10);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  }

  void Run() {
    tl_onTimerThread = true;
    RaisePriority();
    std::unique_lock lock(mutex_);
    while (!quit_) {
      if (timers_.empty()) {
        wake_.wait(lock);
        continue;
      }
      auto due = std::min_element(timers_.begin(), timers_.end(),
                                  [](const Timer& a, const Timer& b) { return a.next < b.next; });
      const Nanos deadline = due->next;
      const Nanos now = MonotonicNow();
      if (deadline > now) {
        lock.unlock();
        SleepUntil(std::min(deadline, now + kMaxSleep));
        lock.lock();
        continue; // timers may have been set or killed meanwhile
      }
      const UINT id = due->id;
      const LPTIMECALLBACK callback = due->callback;
      const DWORD_PTR user = due->user;
      if (due->periodic) {
        due->next += due->period;
        if (now - due->next > kMaxCatchUp)
          due->next += ((now - due->next) / due->period + 1) * due->period;
      } else {
        timers_.erase(due);
      }
      running_ = id;
      lock.unlock();
      callback(id, 0, user, 0, 0);
      lock.lock();
      running_ = 0;
      finished_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;     // the first timer was set, or the service ends
  std::condition_variable finished_; // a callback returned
  std::vector<Timer> timers_;
  UINT nextId_ = 1;
  UINT running_ = 0; // id of the timer whose callback runs now, 0 for none
  bool quit_ = false;
  std::thread thread_;
};

TimerService& Service() {
  static TimerService service;
  return service;
}

} // namespace

UINT timeSetEvent(UINT uDelay, UINT /*uResolution*/, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser,
                  UINT fuEvent) {
  return Service().Set(uDelay, lpTimeProc, dwUser, fuEvent);
}

MMRESULT timeKillEvent(UINT uTimerID) {
  return Service().Kill(uTimerID);
}

bool IsTimerThread() {
  return tl_onTimerThread;
}

} // namespace tcr
