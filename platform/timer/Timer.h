// Multimedia timers: periodic and one-shot callbacks on one shared timer
// thread.
//
// Every timer's callback runs on the same thread, so two callbacks never run
// at the same time. Deadlines are absolute points on the monotonic clock
// (start + n x period), so a periodic timer does not drift however long its
// callbacks take, as long as they fit inside the period. (A timer set while
// a longer one is pending may see its first callback up to 10 ms after its
// deadline; every later one is on its grid.)
//
//   UINT id = tcr::timeSetEvent(10, 0, &Tick, user, tcr::TIME_PERIODIC);
//   ...
//   tcr::timeKillEvent(id);   // after this, Tick never runs again for id
#pragma once

#include "platform/core/WinTypes.h"

namespace tcr {

// The callback: the timer's id, a message (always 0), the user value given to
// timeSetEvent, and two reserved values (always 0).
using TIMECALLBACK = void (*)(UINT uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1,
                              DWORD_PTR dw2);
using LPTIMECALLBACK = TIMECALLBACK;

// fuEvent: one of these.
inline constexpr UINT TIME_ONESHOT = 0x0000;
inline constexpr UINT TIME_PERIODIC = 0x0001;

// Results of timeKillEvent.
inline constexpr MMRESULT TIMERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11; // no such timer
inline constexpr MMRESULT TIMERR_NOCANDO = 97;      // refused: called on the timer thread

// The range of delays (milliseconds) that timeSetEvent accepts.
inline constexpr UINT TIME_PERIODMIN = 1;
inline constexpr UINT TIME_PERIODMAX = 1000000;

// Starts a timer whose callback runs uDelay milliseconds from now and, with
// TIME_PERIODIC, every uDelay milliseconds after that. uResolution is
// accepted and ignored (the timer thread always aims at the exact deadline).
// Returns the timer's id (never 0), or 0 when the timer cannot be created:
// no callback, a delay outside TIME_PERIODMIN..TIME_PERIODMAX, an unknown
// kind, or no timer thread.
// May be called from any thread, the timer thread included.
UINT timeSetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser,
                  UINT fuEvent);

// Stops a timer. Returns TIMERR_NOERROR only once the timer's callback can
// never run again: when the callback is running at that moment, the call
// waits for it to return. Returns MMSYSERR_INVALPARAM for an id that is not
// (or no longer) a timer, and TIMERR_NOCANDO, changing nothing, when called
// from the timer thread itself (from inside a callback), where waiting for
// the callback would never end.
MMRESULT timeKillEvent(UINT uTimerID);

// True on the timer thread (inside a callback).
bool IsTimerThread();

} // namespace tcr
