#include "platform/midi/Messages.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/core/BoundedQueue.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"

namespace tcr {
namespace {

// One posted message.
struct Posted {
    HWND wnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

struct Wakeup {
    PostedMessageWakeup call;
    void* context;
};

// One ring shared by all windows.
struct Queue {
    BoundedQueue<Posted, kPostedMessageCapacity> messages;
    alignas(64) std::atomic<std::uint64_t> dropped{0};
    // True when the next post must wake the event loop.
    alignas(64) std::atomic<bool> armed{true};
    // The wake-up and its context, changed together as one pointer; and the
    // posts inside a wake-up call, which a change waits for.
    std::atomic<const Wakeup*> wakeup{nullptr};
    std::atomic<int> waking{0};
};

Queue& TheQueue()
{
    static Queue* queue = new Queue; // lives as long as the process; threads may post at exit
    return *queue;
}

struct Windows {
    std::mutex lock;
    std::unordered_map<HWND, std::shared_ptr<MessageHandler>> handlers;
    std::atomic<HWND> last{0}; // handles are 1, 2, 3, ... and never reused
    PostedMessageExceptionReport report;
};

Windows& TheWindows()
{
    static Windows* windows = new Windows;
    return *windows;
}

void Report(const std::exception& e)
{
    PostedMessageExceptionReport report;
    {
        Windows& w = TheWindows();
        std::lock_guard guard(w.lock);
        report = w.report;
    }
    try {
        if (report)
            report(e);
        else
            ShowException(e);
    } catch (...) {
        // A report that fails must not end the delivery.
    }
}

void Wake(Queue& q)
{
    if (q.armed.load(std::memory_order_relaxed) &&
        q.armed.exchange(false, std::memory_order_acq_rel)) {
        // Counted before the wake-up is read: a change that swaps it out
        // either is seen here first, or sees this call and waits for it.
        q.waking.fetch_add(1, std::memory_order_seq_cst);
        if (const Wakeup* w = q.wakeup.load(std::memory_order_seq_cst))
            w->call(w->context);
        q.waking.fetch_sub(1, std::memory_order_release);
    }
}

} // namespace

HWND AllocateHWnd(MessageHandler handler)
{
    Windows& w = TheWindows();
    std::lock_guard guard(w.lock);
    const HWND wnd = w.last.load(std::memory_order_relaxed) + 1;
    w.handlers.emplace(wnd, std::make_shared<MessageHandler>(std::move(handler)));
    w.last.store(wnd, std::memory_order_release);
    return wnd;
}

void DeallocateHWnd(HWND wnd)
{
    std::shared_ptr<MessageHandler> handler; // released outside the lock
    Windows& w = TheWindows();
    std::lock_guard guard(w.lock);
    const auto it = w.handlers.find(wnd);
    if (it == w.handlers.end())
        return;
    handler = std::move(it->second);
    w.handlers.erase(it);
}

bool IsWindow(HWND wnd)
{
    Windows& w = TheWindows();
    std::lock_guard guard(w.lock);
    return w.handlers.count(wnd) != 0;
}

bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (wnd == 0 || wnd > TheWindows().last.load(std::memory_order_acquire))
        return false;
    Queue& q = TheQueue();
    if (!q.messages.Push({wnd, msg, wParam, lParam})) {
        q.dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // Pairs with the fence in ProcessPostedMessages: either the pump sees
    // this message, or this post sees the wake-up armed.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    Wake(q);
    return true;
}

std::size_t ProcessPostedMessages(std::size_t maxCount)
{
    Queue& q = TheQueue();
    q.armed.store(true, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);

    std::size_t budget = q.messages.Size();
    if (budget > maxCount)
        budget = maxCount;
    std::size_t taken = 0;
    Windows& w = TheWindows();
    Posted posted;
    while (taken < budget && q.messages.Pop(posted)) {
        ++taken;
        const auto [wnd, msg, wParam, lParam] = posted;
        std::shared_ptr<MessageHandler> handler;
        {
            std::lock_guard guard(w.lock);
            const auto it = w.handlers.find(wnd);
            if (it != w.handlers.end())
                handler = it->second;
        }
        if (!handler || !*handler)
            continue; // released in the meantime
        try {
            (*handler)(msg, wParam, lParam);
        } catch (const std::exception& e) {
            Report(e);
        } catch (...) {
            Report(Exception("Unknown exception"));
        }
    }
    // Messages left behind (the budget, or posts made meanwhile) need the
    // loop to come back.
    if (q.messages.Size() != 0)
        Wake(q);
    return taken;
}

std::size_t PendingPostedMessages()
{
    return TheQueue().messages.Size();
}

std::uint64_t DroppedPostedMessages()
{
    return TheQueue().dropped.load(std::memory_order_relaxed);
}

void ResetDroppedPostedMessages()
{
    TheQueue().dropped.store(0, std::memory_order_relaxed);
}

void SetPostedMessageWakeup(PostedMessageWakeup wakeup, void* context)
{
    Queue& q = TheQueue();
    const Wakeup* next = wakeup ? new Wakeup{wakeup, context} : nullptr;
    const Wakeup* previous = q.wakeup.exchange(next, std::memory_order_seq_cst);
    // No call of the previous wake-up may run once this returns: its
    // context may be gone then.
    while (q.waking.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    delete previous;
    // Posts made without a wake-up disarmed it; the installer wakes the new
    // loop itself for messages already queued.
    q.armed.store(true, std::memory_order_seq_cst);
}

PostedMessageExceptionReport SetPostedMessageExceptionReport(PostedMessageExceptionReport report)
{
    Windows& w = TheWindows();
    std::lock_guard guard(w.lock);
    std::swap(report, w.report);
    return report;
}

} // namespace tcr
