/*
 * Checks that the Qt event loop delivers posted messages once the pump is installed. A second
 * thread posts in bursts while this thread runs exec(), and the handler quits the loop after the
 * last expected message. One message is posted before the installation and must come out first.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/midi/Messages.h"
#include "platform/qt/QtMessagePump.h"

namespace tcr {
namespace {

TEST(QtMessagePump, TheEventLoopDeliversPostsFromAnotherThreadInOrder)
{
    std::vector<WPARAM> got;
    std::thread::id deliveredOn;
    constexpr WPARAM kCount = 5000;
    constexpr WPARAM kEarly = 999999;
    HWND wnd = AllocateHWnd([&](UINT, WPARAM w, LPARAM) {
        got.push_back(w);
        deliveredOn = std::this_thread::get_id();
        // The extra one is the early message, so the loop ends at the 5001st delivery.
        if (got.size() == kCount + 1)
            QCoreApplication::quit();
    });
    ASSERT_TRUE(PostMessage(wnd, WM_USER, kEarly, 0)); // before the pump exists
    InstallQtMessagePump();
    InstallQtMessagePump(); // twice is harmless
    std::thread poster([&] {
        for (WPARAM i = 0; i < kCount; ++i) {
            while (!PostMessage(wnd, WM_USER, i, 0))
                std::this_thread::yield();
            // Pauses after 0, 1000, 2000, 3000 and 4000 let the loop go idle, so that later posts
            // have to wake it again.
            if (i % 1000 == 0) // separate bursts
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); }); // a safety net only
    const int rc = QCoreApplication::exec();
    poster.join();
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(got.size(), kCount + 1);
    EXPECT_EQ(got[0], kEarly);
    for (WPARAM i = 0; i < kCount; ++i)
        ASSERT_EQ(got[i + 1], i);
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    DeallocateHWnd(wnd);
    RemoveQtMessagePump();
}

} // namespace
} // namespace tcr
