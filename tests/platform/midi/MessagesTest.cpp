/*
 * Exercises the posted-message queue. AllocateHWnd binds a handler to a window handle, any thread
 * may post to that handle, and the handler runs when ProcessPostedMessages is called, on the
 * calling thread. The queue, its drop counter, its wake-up and the message box handler are shared
 * by the whole program, so the tests drain what they post, release their windows and put back what
 * they replaced. Handlers write to locals of the test by reference, so a window has to be released
 * before those locals go out of scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/midi/Messages.h"

namespace tcr {
namespace {

struct Got {
    UINT msg;
    WPARAM w;
    LPARAM l;
};

// Delivers everything queued (the queue is shared by the whole program).
void Drain()
{
    // One pass is not taken as proof of an empty queue: the loop ends only when a call returns 0.
    while (ProcessPostedMessages() != 0) {
    }
}

TEST(PostedMessages, DeliveredInOrderOnTheCallingThread)
{
    std::vector<Got> got;
    std::thread::id deliveredOn;
    HWND wnd = AllocateHWnd([&](UINT m, WPARAM w, LPARAM l) {
        got.push_back({m, w, l});
        deliveredOn = std::this_thread::get_id();
    });
    ASSERT_NE(wnd, 0u);
    std::thread poster([&] {
        // Each field is a different function of i, so swapped or truncated fields would show: i =
        // 5 posts WM_USER + 5, 10 and -5.
        for (UINT i = 0; i < 100; ++i)
            EXPECT_TRUE(PostMessage(wnd, WM_USER + i, i * 2, -static_cast<LPARAM>(i)));
    });
    // With the poster finished, the whole burst is queued, so an empty vector below shows that
    // posting does not call the handler.
    poster.join();
    EXPECT_TRUE(got.empty()) << "nothing arrives before the pump runs";
    Drain();
    ASSERT_EQ(got.size(), 100u);
    for (UINT i = 0; i < 100; ++i) {
        EXPECT_EQ(got[i].msg, WM_USER + i);
        EXPECT_EQ(got[i].w, i * 2);
        EXPECT_EQ(got[i].l, -static_cast<LPARAM>(i));
    }
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    DeallocateHWnd(wnd);
}

TEST(PostedMessages, EachThreadsMessagesKeepTheirOrderWhileThePumpRuns)
{
    constexpr int kThreads = 4;
    constexpr UINT kEach = 20000;
    // next[t] is the number expected from poster t. Only the pumping thread touches it, inOrder
    // and total, so they need no lock.
    std::vector<UINT> next(kThreads, 0);
    std::size_t total = 0;
    bool inOrder = true;
    HWND wnd = AllocateHWnd([&](UINT, WPARAM w, LPARAM l) {
        if (next[w] != static_cast<UINT>(l))
            inOrder = false;
        next[w] = static_cast<UINT>(l) + 1;
        ++total;
    });
    std::atomic<int> running{kThreads};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            // i advances only when a post is accepted. A message refused by a full queue is tried
            // again with the same number, so no gap appears in the sequence.
            for (UINT i = 0; i < kEach;)
                if (PostMessage(wnd, WM_USER, static_cast<WPARAM>(t), static_cast<LPARAM>(i)))
                    ++i;
                else
                    std::this_thread::yield(); // full: the pump catches up
            --running;
        });
    // The pump has to run before the joins: posters spin while the queue is full, and joining them
    // first could wait for ever. Once running is 0 nothing more is added, and the Drain after the
    // joins takes the rest.
    while (running > 0)
        ProcessPostedMessages();
    for (auto& p : posters)
        p.join();
    Drain();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(total, kThreads * std::size_t{kEach});
    DeallocateHWnd(wnd);
}

TEST(PostedMessages, AFullQueueDropsAndCounts)
{
    int delivered = 0;
    HWND wnd = AllocateHWnd([&](UINT, WPARAM, LPARAM) { ++delivered; });
    ResetDroppedPostedMessages();
    // The queue must start empty, or the fill loop would reach the capacity early and its
    // assertion would fail.
    Drain();
    for (std::size_t i = 0; i < kPostedMessageCapacity; ++i)
        ASSERT_TRUE(PostMessage(wnd, WM_USER, i, 0));
    EXPECT_FALSE(PostMessage(wnd, WM_USER, 1, 0));
    EXPECT_FALSE(PostMessage(wnd, WM_USER, 2, 0));
    EXPECT_EQ(DroppedPostedMessages(), 2u);
    EXPECT_EQ(PendingPostedMessages(), kPostedMessageCapacity);
    Drain();
    // Exactly the capacity arrives, so the two refused posts were not kept for later.
    EXPECT_EQ(delivered, static_cast<int>(kPostedMessageCapacity));
    EXPECT_TRUE(PostMessage(wnd, WM_USER, 3, 0)) << "room again after delivery";
    Drain();
    ResetDroppedPostedMessages();
    DeallocateHWnd(wnd);
}

TEST(PostedMessages, AReleasedWindowGetsNothingAndItsHandleIsNotReused)
{
    int first = 0, second = 0;
    HWND a = AllocateHWnd([&](UINT, WPARAM, LPARAM) { ++first; });
    EXPECT_TRUE(PostMessage(a, WM_USER, 0, 0));
    DeallocateHWnd(a);
    EXPECT_FALSE(IsWindow(a));
    // Allocated after a message for the first window was queued: if the handle were reused, that
    // message would reach this handler and raise second.
    HWND b = AllocateHWnd([&](UINT, WPARAM, LPARAM) { ++second; });
    EXPECT_NE(a, b);
    EXPECT_TRUE(PostMessage(a, WM_USER, 0, 0)) << "a post cannot tell; delivery drops it";
    Drain();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    // Unlike a released handle, 0 and a value that no window has had are refused at the post
    // itself.
    EXPECT_FALSE(PostMessage(0, WM_USER, 0, 0));
    EXPECT_FALSE(PostMessage(b + 1000, WM_USER, 0, 0)) << "never allocated";
    DeallocateHWnd(b);
}

TEST(PostedMessages, AHandlerMayReleaseItsOwnWindow)
{
    int calls = 0;
    // Captured by reference and read only on delivery, by which time the assignment below has
    // filled it in.
    HWND wnd = 0;
    wnd = AllocateHWnd([&](UINT, WPARAM, LPARAM) {
        ++calls;
        DeallocateHWnd(wnd);
    });
    PostMessage(wnd, WM_USER, 0, 0);
    PostMessage(wnd, WM_USER, 0, 0);
    Drain();
    // Both messages were queued before the first delivery; the second finds its window gone. The
    // handler has released the window, so the test does not.
    EXPECT_EQ(calls, 1);
}

TEST(PostedMessages, AnExceptionInAHandlerIsReportedAndDeliveryGoesOn)
{
    std::vector<MessageBoxCall> boxes;
    auto old = SetMessageBoxHandler([&](const MessageBoxCall& c) {
        boxes.push_back(c);
        return IDOK;
    });
    SetApplicationTitle("Tunecrate95");
    std::vector<WPARAM> got;
    HWND wnd = AllocateHWnd([&](UINT, WPARAM w, LPARAM) {
        // Recorded before any throw, so got lists a message even when its handler fails. The
        // values 1, 2 and 3 throw a reported exception, a silent abort and a type outside the
        // exception classes.
        got.push_back(w);
        if (w == 1)
            throw Exception("Bad thing");
        if (w == 2)
            throw EAbort();
        if (w == 3)
            throw 42;
    });
    for (WPARAM w = 0; w < 5; ++w)
        PostMessage(wnd, WM_USER, w, 0);
    Drain();
    EXPECT_EQ(got, (std::vector<WPARAM>{0, 1, 2, 3, 4}));
    ASSERT_EQ(boxes.size(), 2u) << "the silent abort shows nothing";
    // The report ends the text with a full stop that the exception did not have. The second box
    // belongs to the thrown 42.
    EXPECT_EQ(boxes[0].text, "Bad thing.");
    EXPECT_EQ(boxes[0].caption, "Tunecrate95");
    // The mask keeps the icon bits only; the button set lies below them and the default button
    // above.
    EXPECT_EQ(boxes[0].flags & 0xF0u, unsigned{MB_ICONSTOP});
    SetMessageBoxHandler(old);
    DeallocateHWnd(wnd);
}

TEST(PostedMessages, OneWakeUpPerBurst)
{
    static std::atomic<int> wakes{0};
    Drain();
    SetPostedMessageWakeup([](void* ctx) { static_cast<std::atomic<int>*>(ctx)->fetch_add(1); },
                           &wakes);
    HWND wnd = AllocateHWnd([](UINT, WPARAM, LPARAM) {});
    ProcessPostedMessages(); // arms the wake-up
    wakes = 0;
    std::thread poster([&] {
        for (int i = 0; i < 1000; ++i)
            PostMessage(wnd, WM_USER, 0, 0);
    });
    poster.join();
    // The first post uses up the armed wake-up; the other 999 find it spent, because the pump has
    // not run in between.
    EXPECT_EQ(wakes.load(), 1);
    // Takes 10 of the 1000 messages. The 990 left would lie there until another post if the pump
    // did not signal again.
    ProcessPostedMessages(10);
    EXPECT_EQ(wakes.load(), 2) << "messages left behind wake the loop again";
    Drain();
    PostMessage(wnd, WM_USER, 0, 0);
    EXPECT_EQ(wakes.load(), 3);
    Drain();
    SetPostedMessageWakeup(nullptr, nullptr);
    DeallocateHWnd(wnd);
}

TEST(PostedMessages, ChangingTheWakeUpWaitsForACallInProgressAndNoneFollows)
{
    // A wake-up that stays inside until released, as a slow one would.
    struct Pump {
        std::atomic<int> calls{0};
        std::atomic<bool> inside{false};
        std::atomic<bool> release{false};
    };
    // Static, so that the lambda below can name it and still convert to a plain function pointer,
    // which a capture would prevent.
    static Pump pump;
    Drain();
    SetPostedMessageWakeup(
        [](void* context) {
            auto* p = static_cast<Pump*>(context);
            ASSERT_EQ(p, &pump); // never without its context
            p->calls.fetch_add(1);
            p->inside = true;
            while (!p->release)
                std::this_thread::yield();
            p->inside = false;
        },
        &pump);
    HWND wnd = AllocateHWnd([](UINT, WPARAM, LPARAM) {});
    ProcessPostedMessages(); // arms the wake-up
    // Posted from its own thread because the wake-up blocks until release is set, which this
    // thread does only further down.
    std::thread poster([&] { PostMessage(wnd, WM_USER, 0, 0); });
    while (!pump.inside)
        std::this_thread::yield();
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        SetPostedMessageWakeup(nullptr, nullptr);
        removed = true;
    });
    // Gives a removal that fails to wait the time to return. If the remover starts late the check
    // merely proves less; it does not fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(removed) << "the removal returned while the wake-up still ran";
    // Must come before the joins, since both threads are waiting for it.
    pump.release = true;
    remover.join();
    poster.join();
    EXPECT_FALSE(pump.inside);
    // Removed: later posts call nothing.
    Drain();
    PostMessage(wnd, WM_USER, 0, 0);
    EXPECT_EQ(pump.calls.load(), 1);
    Drain();
    DeallocateHWnd(wnd);
}

} // namespace
} // namespace tcr
