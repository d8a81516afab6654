// Posting from a second thread and delivering on this one; the cost of one
// post; a short message on the recording output.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "platform/midi/Messages.h"
#include "platform/midi/MidiDevices.h"
#include "platform/qt/QtMessagePump.h"

namespace {

using namespace tcr;

void Drain()
{
    while (ProcessPostedMessages() != 0) {
    }
}

// The poster thread's work: batch messages, waiting while the queue is full.
void PostBatch(HWND wnd, std::size_t batch)
{
    for (std::size_t i = 0; i < batch;)
        if (PostMessage(wnd, WM_USER, i, 0))
            ++i;
        else
            std::this_thread::yield(); // full: let the pump catch up
}

// Throughput: a poster thread sends a batch, this thread delivers it.
void BM_PostFromThreadDeliverHere(benchmark::State& state)
{
    const auto batch = static_cast<std::size_t>(state.range(0));
    std::size_t delivered = 0;
    HWND wnd = AllocateHWnd([&](UINT, WPARAM, LPARAM) { ++delivered; });
    for (auto _ : state) {
        delivered = 0;
        std::thread poster(PostBatch, wnd, batch);
        while (delivered < batch)
            ProcessPostedMessages();
        poster.join();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batch));
    DeallocateHWnd(wnd);
}
BENCHMARK(BM_PostFromThreadDeliverHere)->Arg(200000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same through the Qt event loop, as in the program: the poster's
// bursts wake the loop through the pump's eventfd.
void BM_PostFromThreadDeliverByQt(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench_messages";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    InstallQtMessagePump();
    const auto batch = static_cast<std::size_t>(state.range(0));
    std::size_t delivered = 0;
    HWND wnd = AllocateHWnd([&](UINT, WPARAM, LPARAM) {
        if (++delivered == batch)
            QCoreApplication::quit();
    });
    for (auto _ : state) {
        delivered = 0;
        std::thread poster(PostBatch, wnd, batch);
        QCoreApplication::exec();
        poster.join();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batch));
    DeallocateHWnd(wnd);
    RemoveQtMessagePump();
}
BENCHMARK(BM_PostFromThreadDeliverByQt)->Arg(200000)->UseRealTime()->Unit(benchmark::kMillisecond);

// One post, the queue drained now and then outside the timing.
void BM_Post(benchmark::State& state)
{
    HWND wnd = AllocateHWnd([](UINT, WPARAM, LPARAM) {});
    Drain();
    std::size_t n = 0;
    for (auto _ : state) {
        PostMessage(wnd, WM_USER, n, 0);
        if (++n == kPostedMessageCapacity / 2) {
            state.PauseTiming();
            Drain();
            n = 0;
            state.ResumeTiming();
        }
    }
    Drain();
    DeallocateHWnd(wnd);
}
BENCHMARK(BM_Post)->Repetitions(9)->ReportAggregatesOnly(true);

// One post while another thread delivers all the time (the queue's two
// ends contend for the same cache lines).
void BM_PostWhileDelivering(benchmark::State& state)
{
    HWND wnd = AllocateHWnd([](UINT, WPARAM, LPARAM) {});
    std::atomic<bool> stop{false};
    std::thread pump([&] {
        while (!stop.load(std::memory_order_relaxed))
            ProcessPostedMessages();
    });
    std::size_t n = 0;
    for (auto _ : state)
        PostMessage(wnd, WM_USER, ++n, 0);
    stop = true;
    pump.join();
    Drain();
    DeallocateHWnd(wnd);
}
BENCHMARK(BM_PostWhileDelivering)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ShortMsgRecording(benchmark::State& state)
{
    UseTestMidiDevices(true);
    ResetTestMidiDevices();
    HMIDIOUT out = 0;
    if (midiOutOpen(&out, kRecordingOutputId, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        state.SkipWithError("recording output did not open");
        return;
    }
    std::size_t n = 0;
    for (auto _ : state) {
        midiOutShortMsg(out, 0x00643C90);
        if (++n == 100000) {
            state.PauseTiming();
            ClearRecordedMidiMessages();
            n = 0;
            state.ResumeTiming();
        }
    }
    midiOutClose(out);
    ResetTestMidiDevices();
    UseTestMidiDevices(false);
}
BENCHMARK(BM_ShortMsgRecording)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
