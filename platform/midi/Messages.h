// Hidden message windows and posted messages.
//
// A message window is a handle with a handler (message number and two
// parameters). Windows are created and released on the user-interface
// thread. PostMessage may be called from any thread: it never blocks and
// never allocates (one bounded ring shared by all windows; when the ring is
// full the message is dropped and counted). Messages are delivered on the
// user-interface thread in the order in which they were posted, either by
// the Qt event loop (platform/qt/QtMessagePump.h) or by calling
// ProcessPostedMessages in a program or test without Qt.
//
//   HWND wnd = tcr::AllocateHWnd([](UINT msg, WPARAM w, LPARAM l) { ... });
//   tcr::PostMessage(wnd, 104, 3, 0);   // from the timer thread
//   tcr::ProcessPostedMessages();       // or the Qt event loop
//   tcr::DeallocateHWnd(wnd);           // pending messages for it are dropped
//
// A message whose window has been released by the time it is delivered is
// dropped; a handle is never reused, so it never reaches another window.
// An exception thrown by a handler is caught at delivery and handed to the
// exception report (tcr::ShowException unless SetPostedMessageExceptionReport
// installs another); the next message is delivered as usual.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

#include "platform/core/WinTypes.h"

namespace tcr {

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_USER = 0x0400;

using MessageHandler = std::function<void(UINT msg, WPARAM wParam, LPARAM lParam)>;

// Creates a message window (user-interface thread). Never returns 0.
HWND AllocateHWnd(MessageHandler handler);

// Releases a window (user-interface thread; also from inside its own
// handler). Messages still queued for it are dropped. 0 or an unknown handle
// does nothing.
void DeallocateHWnd(HWND wnd);

// True while the window exists (user-interface thread).
bool IsWindow(HWND wnd);

// Queues a message for the window; any thread. False, without queueing,
// when wnd is 0 or was never allocated, or when the queue is full (the
// message is then counted in DroppedPostedMessages). A plain function, so
// it can be handed around as a function pointer.
bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Delivers queued messages in order on the calling (user-interface)
// thread: all that are queued when the call starts, and at most maxCount.
// Returns the number taken from the queue (delivered or dropped for a
// released window). Messages posted by the handlers themselves wait for the
// next call. Re-entrant calls from inside a handler deliver the following
// messages (a handler that runs a modal loop keeps the queue moving).
std::size_t ProcessPostedMessages(std::size_t maxCount = SIZE_MAX);

// Messages waiting in the queue (approximate while other threads post).
std::size_t PendingPostedMessages();

// The capacity of the queue; a post beyond it is dropped.
inline constexpr std::size_t kPostedMessageCapacity = 65536;

// Messages dropped because the queue was full, since the start of the
// program or the last reset.
std::uint64_t DroppedPostedMessages();
void ResetDroppedPostedMessages();

// The wake-up: called by PostMessage on the posting thread when a message
// arrives at a queue that has not been drained since the last wake-up, so a
// burst of posts gives one call. It must not block and should not allocate
// (the Qt pump writes to an eventfd). The next wake-up is armed when
// ProcessPostedMessages starts, and by installing a wake-up (whose installer
// should then wake its loop once when PendingPostedMessages is not 0).
// nullptr removes it. Installing and removing may happen while other
// threads post: the function and its context change together, and when
// the call returns no call of the previous wake-up is still running, so its
// context may go. User-interface thread; never from inside a wake-up.
using PostedMessageWakeup = void (*)(void* context);
void SetPostedMessageWakeup(PostedMessageWakeup wakeup, void* context);

// Where an exception from a handler goes; an empty function restores the
// default (tcr::ShowException). Returns the previous report.
using PostedMessageExceptionReport = std::function<void(const std::exception&)>;
PostedMessageExceptionReport SetPostedMessageExceptionReport(PostedMessageExceptionReport report);

} // namespace tcr
