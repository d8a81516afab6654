// Shared set-up of the midihook tests: a control record as a new player
// leaves it, an event list, and recorders in place of the platform's message
// posting and short-message write.
#pragma once

#include "MidiShared.h"
#include "MidiHook.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace tcr::test {

inline constexpr HWND kWnd = 0x5150;
inline constexpr HMIDIOUT kOut = 0x0D1E;

struct Posted {
    HWND wnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

struct Sent {
    HMIDIOUT out;
    DWORD msg;
    std::int64_t at; // CLOCK_MONOTONIC nanoseconds
};

// What the library posted and wrote; safe to fill from the timer thread.
class Recorder {
public:
    static Recorder& Instance();
    void Install();                         // points midihook at the recorder
    void Clear();
    std::vector<Posted> PostedList();
    std::vector<Sent> SentList();
    std::vector<Posted> PostedOf(UINT msg); // only messages of that number
    std::vector<DWORD> SentMessages();      // the short messages, in order

private:
    static void Post(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static MMRESULT Write(HMIDIOUT out, DWORD msg);
    std::mutex mutex_;
    std::vector<Posted> posted_;
    std::vector<Sent> sent_;
};

// The control record with the values a new player gives it (synthesizer on,
// volume 127, scale 100, identity maps, all channels on), an open output, a
// message window, 120 beats per minute at 480 ticks per quarter (1041 us per
// tick) and 4/4 time.
void InitControl(TMidiControl& ctl, TMidiStream& events);

inline DWORD Short(DWORD status, DWORD d1, DWORD d2) { return status | (d1 << 8) | (d2 << 16); }

std::int64_t MonotonicNs();

// A fixture with the recorder installed and a fresh song for each test.
class HookTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A new song: an empty list and a control record as a new player has it.
    virtual void Fresh();

    TMidiStream events;
    TMidiControl ctl;
};

} // namespace tcr::test
