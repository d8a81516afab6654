/*
 * Puts one process-wide recorder behind the hook library's service table, so that what the library
 * posts and writes lands in two lists guarded by one mutex. SetUp installs the table and then
 * calls Fresh, which empties the lists and rebuilds the control record; TearDown takes the table
 * away again. Tests get copies of the lists, so they can look through them while another thread
 * still records.
 */
#include "tests/midihook/HookTestSupport.h"

#include <time.h>

#include <memory>

namespace tcr::test {

Recorder& Recorder::Instance() {
    static Recorder recorder;
    return recorder;
}

void Recorder::Install() {
    // Static, so the pointer handed over stays valid after this call returns.
    static const TMidiHookCalls calls{&Recorder::Post, &Recorder::Write};
    MidiHookSetServices(&calls);
}

void Recorder::Clear() {
    std::lock_guard lock(mutex_);
    posted_.clear();
    sent_.clear();
}

std::vector<Posted> Recorder::PostedList() {
    std::lock_guard lock(mutex_);
    return posted_;
}

std::vector<Sent> Recorder::SentList() {
    std::lock_guard lock(mutex_);
    return sent_;
}

std::vector<Posted> Recorder::PostedOf(UINT msg) {
    std::vector<Posted> out;
    for (const Posted& p : PostedList())
        if (p.msg == msg)
            out.push_back(p);
    return out;
}

std::vector<DWORD> Recorder::SentMessages() {
    std::vector<DWORD> out;
    for (const Sent& s : SentList())
        out.push_back(s.msg);
    return out;
}

void Recorder::Post(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Recorder& r = Instance();
    std::lock_guard lock(r.mutex_);
    r.posted_.push_back({wnd, msg, wParam, lParam});
}

MMRESULT Recorder::Write(HMIDIOUT out, DWORD msg) {
    // The time is taken before the lock, so waiting for the mutex does not make the message look
    // later.
    const std::int64_t at = MonotonicNs();
    Recorder& r = Instance();
    std::lock_guard lock(r.mutex_);
    r.sent_.push_back({out, msg, at});
    return 0;
}

void InitControl(TMidiControl& ctl, TMidiStream& events) {
    ctl.Wnd = kWnd;
    ctl.Out = kOut;
    ctl.Events = &events;
    ctl.SynthFlag = true;
    ctl.TempoScale = 100;
    ctl.Volume = 127;
    ctl.Transpose = 0;
    ctl.Division = 480;
    ctl.UsPerQuarter = 500000;
    ctl.UsPerTick = 500000 / 480;
    ctl.Numerator = 4;
    ctl.Denominator = 4;
    for (int i = 0; i < 128; ++i) {
        ctl.DrumMap[i] = static_cast<std::uint8_t>(i);
        ctl.ProgMap[i] = static_cast<std::uint8_t>(i);
    }
    for (auto& on : ctl.ChannelOn)
        on = true;
}

std::int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void HookTest::SetUp() {
    Recorder::Instance().Install();
    Fresh();
}

void HookTest::TearDown() {
    MidiHookSetServices(nullptr);
}

void HookTest::Fresh() {
    Recorder::Instance().Clear();
    events.Clear();
    events.PlayIndex = 0;
    // Rebuilding in place returns even the fields InitControl does not set to their initial
    // values, and keeps the record's address.
    std::destroy_at(&ctl);
    std::construct_at(&ctl);
    InitControl(ctl, events);
}

} // namespace tcr::test
