// The devices that tests select with UseTestMidiDevices, a kind of device
// like any other: the recording output, the refusing output and the
// injecting input.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/midi/DeviceImpl.h"
#include "platform/midi/MidiDevices.h"

namespace tcr {
namespace mididev {
namespace {

class RecordingOutput;

// State shared by every recording output and by the free functions that tests call; lock guards
// all of it. An entry of fail is indexed by the numeric value of a MidiOutCall, and zero there
// means the call succeeds.
struct Recorder {
    std::mutex lock;
    std::vector<RecordedMidiMessage> messages;
    MMRESULT fail[7] = {};
    bool hold = false;
    std::vector<RecordingOutput*> open;
    MMRESULT refuseCode = MMSYSERR_ALLOCATED;
};

// Allocated on first use and never deleted, so a device that is destroyed during program exit
// still finds its recorder.
Recorder& TheRecorder()
{
    static Recorder* recorder = new Recorder;
    return *recorder;
}

// The caller holds r.lock.
MMRESULT Failure(Recorder& r, MidiOutCall call)
{
    return r.fail[static_cast<int>(call)];
}

class RecordingOutput final : public OutDevice {
public:
    RecordingOutput(OutSink& sink, HMIDIOUT handle) : sink_(sink), handle_(handle)
    {
        Recorder& r = TheRecorder();
        std::lock_guard guard(r.lock);
        r.open.push_back(this);
    }

    // Leaving the open list under the lock keeps ReleaseRecordedLongMessages from collecting
    // headers out of a destroyed device.
    ~RecordingOutput() override
    {
        Recorder& r = TheRecorder();
        std::lock_guard guard(r.lock);
        std::erase(r.open, this);
    }

    MMRESULT ShortMsg(DWORD msg) override
    {
        // Taken before the lock, so that waiting for another thread does not shift the recorded
        // time.
        const auto now = std::chrono::steady_clock::now();
        Recorder& r = TheRecorder();
        std::lock_guard guard(r.lock);
        // A call that is told to fail leaves no record.
        if (const MMRESULT f = Failure(r, MidiOutCall::ShortMsg))
            return f;
        RecordedMidiMessage& m = r.messages.emplace_back();
        m.time = now;
        m.thread = std::this_thread::get_id();
        m.msg = msg;
        m.handle = handle_;
        return MMSYSERR_NOERROR;
    }

    // Records a copy of the buffer, then either finishes the header at once (done is true) or,
    // while hold is set, parks the pointer in held_. A parked header is completed later through
    // the sink, by Reset or by ReleaseRecordedLongMessages, and must stay valid until then.
    MMRESULT LongMsg(MIDIHDR* hdr, bool& done) override
    {
        const auto now = std::chrono::steady_clock::now();
        Recorder& r = TheRecorder();
        std::lock_guard guard(r.lock);
        if (const MMRESULT f = Failure(r, MidiOutCall::LongMsg))
            return f;
        RecordedMidiMessage& m = r.messages.emplace_back();
        m.time = now;
        m.thread = std::this_thread::get_id();
        m.isLong = true;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(hdr->lpData);
        m.bytes.assign(bytes, bytes + hdr->dwBufferLength);
        m.handle = handle_;
        if (r.hold) {
            held_.push_back(hdr);
            done = false;
        } else {
            done = true;
        }
        return MMSYSERR_NOERROR;
    }

    // Leaves its own mark in the recording: a long message with no bytes. A Reset told to fail
    // returns before the swap, so the held headers stay held.
    MMRESULT Reset() override
    {
        std::vector<MIDIHDR*> held;
        {
            Recorder& r = TheRecorder();
            std::lock_guard guard(r.lock);
            if (const MMRESULT f = Failure(r, MidiOutCall::Reset))
                return f;
            RecordedMidiMessage& m = r.messages.emplace_back();
            m.time = std::chrono::steady_clock::now();
            m.thread = std::this_thread::get_id();
            m.isLong = true;
            m.handle = handle_;
            held.swap(held_);
        }
        // The lock is released by now. LongDone runs code outside this class, and if that code
        // sent another message or read the recording under the lock, the non-recursive mutex would
        // deadlock.
        for (MIDIHDR* hdr : held)
            sink_.LongDone(hdr);
        return MMSYSERR_NOERROR;
    }

    MMRESULT Close() override
    {
        Recorder& r = TheRecorder();
        std::lock_guard guard(r.lock);
        return Failure(r, MidiOutCall::Close);
    }

    MMRESULT Prepare() override
    {
        Recorder& r = TheRecorder();
        std::lock_guard guard(r.lock);
        return Failure(r, MidiOutCall::Prepare);
    }

    // Under the recorder's lock.
    std::vector<MIDIHDR*> TakeHeld()
    {
        std::vector<MIDIHDR*> held;
        held.swap(held_);
        return held;
    }
    OutSink& Sink() { return sink_; }

private:
    OutSink& sink_;
    HMIDIOUT handle_;
    std::vector<MIDIHDR*> held_; // under the recorder's lock
};

// The test input: a thread that hands on what InjectMidiInput queues.
class TestInput;

// State shared by the one open test input, its thread and the injecting functions. busy covers the
// time when a message has left the queue but the sink has not yet returned from it.
struct Injector {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<DWORD> queue;
    bool busy = false;
    TestInput* open = nullptr;
};

Injector& TheInjector()
{
    static Injector* injector = new Injector;
    return *injector;
}

class TestInput final : public InDevice {
public:
    explicit TestInput(InSink& sink) : sink_(sink)
    {
        thread_ = std::thread([this] { Run(); });
    }

    // Stops the thread before any member goes. Messages still queued are dropped, but one already
    // handed to the sink is finished first, because join waits for it. The lock must be free
    // during the join, since Run needs it to see stop_.
    ~TestInput() override
    {
        Injector& in = TheInjector();
        {
            std::lock_guard guard(in.lock);
            stop_ = true;
            in.open = nullptr;
            in.queue.clear();
        }
        in.changed.notify_all();
        thread_.join();
        std::lock_guard guard(in.lock);
        in.busy = false;
        // Wakes a WaitMidiInputIdle that was waiting on the messages just dropped.
        in.changed.notify_all();
    }

private:
    void Run()
    {
        Injector& in = TheInjector();
        std::unique_lock guard(in.lock);
        for (;;) {
            // The predicate is tested before sleeping, so a message queued before the thread got
            // here is not missed.
            in.changed.wait(guard, [&] { return stop_ || !in.queue.empty(); });
            if (stop_)
                return;
            const DWORD msg = in.queue.front();
            in.queue.pop_front();
            // Set under the same lock as the pop; otherwise WaitMidiInputIdle could see an empty
            // queue while this message is still on its way.
            in.busy = true;
            // The sink runs unlocked, so it may itself call InjectMidiInput, and other threads can
            // go on queueing.
            guard.unlock();
            sink_.Data(msg);
            guard.lock();
            in.busy = false;
            in.changed.notify_all();
        }
    }

    InSink& sink_;
    bool stop_ = false; // under the injector's lock
    std::thread thread_;
};

// Output numbers within the kind.
constexpr int kRecorderNumber = 0;
constexpr int kRefuserNumber = 1;

void ListTestOutputs(std::vector<DeviceInfo>& devices)
{
    devices.push_back({"Recording Output", 0, kRecorderNumber});
    devices.push_back({"Refusing Output", 0, kRefuserNumber});
}

void ListTestInputs(std::vector<DeviceInfo>& devices)
{
    devices.push_back({"Test Input", 0, 0});
}

// The refusing output fails with refuseCode; if a test sets that to MMSYSERR_NOERROR, it opens as
// an ordinary recording output.
std::unique_ptr<OutDevice> OpenTestOutput(const DeviceInfo& device, OutSink& sink, HMIDIOUT handle,
                                          MMRESULT& error)
{
    {
        Recorder& r = TheRecorder();
        std::lock_guard guard(r.lock);
        error = device.port == kRefuserNumber ? r.refuseCode : Failure(r, MidiOutCall::Open);
        if (error != MMSYSERR_NOERROR)
            return nullptr;
    }
    // Built after the block has released the lock, because the constructor takes it again.
    return std::make_unique<RecordingOutput>(sink, handle);
}

// Only the recording output can be made to fail here; the refusing one reports its capabilities
// normally and fails at the open.
MMRESULT CheckTestCaps(const DeviceInfo& device)
{
    if (device.port != kRecorderNumber)
        return MMSYSERR_NOERROR;
    Recorder& r = TheRecorder();
    std::lock_guard guard(r.lock);
    return Failure(r, MidiOutCall::GetDevCaps);
}

// One test input at a time: a second open gets MMSYSERR_ALLOCATED until the first is destroyed.
std::unique_ptr<InDevice> OpenTestInput(const DeviceInfo&, InSink& sink, MMRESULT& error)
{
    Injector& in = TheInjector();
    {
        std::lock_guard guard(in.lock);
        if (in.open) {
            error = MMSYSERR_ALLOCATED;
            return nullptr;
        }
        in.queue.clear();
    }
    auto device = std::make_unique<TestInput>(sink);
    std::lock_guard guard(in.lock);
    in.open = device.get();
    error = MMSYSERR_NOERROR;
    return device;
}

} // namespace

const DeviceKind kTestKind = {
    "test", &ListTestOutputs, &ListTestInputs, &OpenTestOutput, &OpenTestInput, &CheckTestCaps,
};

} // namespace mididev

std::vector<RecordedMidiMessage> RecordedMidiMessages()
{
    auto& r = mididev::TheRecorder();
    std::lock_guard guard(r.lock);
    return r.messages;
}

void ClearRecordedMidiMessages()
{
    auto& r = mididev::TheRecorder();
    std::lock_guard guard(r.lock);
    r.messages.clear();
}

// The code applies to every later call of that kind until it is replaced; MMSYSERR_NOERROR makes
// the call succeed again.
void FailRecordingOutput(MidiOutCall call, MMRESULT code)
{
    auto& r = mididev::TheRecorder();
    std::lock_guard guard(r.lock);
    r.fail[static_cast<int>(call)] = code;
}

void HoldRecordedLongMessages(bool hold)
{
    auto& r = mididev::TheRecorder();
    std::lock_guard guard(r.lock);
    r.hold = hold;
}

// Collects the held headers of all open devices under the lock, then completes them after
// releasing it, for the same reason as RecordingOutput::Reset. The hold setting itself is
// unchanged.
void ReleaseRecordedLongMessages()
{
    std::vector<std::pair<mididev::OutSink*, MIDIHDR*>> done;
    {
        auto& r = mididev::TheRecorder();
        std::lock_guard guard(r.lock);
        for (auto* device : r.open)
            for (MIDIHDR* hdr : device->TakeHeld())
                done.emplace_back(&device->Sink(), hdr);
    }
    // A released header keeps its device open (the close refuses while any
    // is queued), so the sinks are still there.
    for (auto& [sink, hdr] : done)
        sink->LongDone(hdr);
}

void SetRefusingOutputError(MMRESULT code)
{
    auto& r = mididev::TheRecorder();
    std::lock_guard guard(r.lock);
    r.refuseCode = code;
}

// Clears hold before releasing, so that a long message sent meanwhile completes at once. The inner
// block ends first because both calls below take the lock themselves.
void ResetTestMidiDevices()
{
    {
        auto& r = mididev::TheRecorder();
        std::lock_guard guard(r.lock);
        r.messages.clear();
        for (MMRESULT& f : r.fail)
            f = MMSYSERR_NOERROR;
        r.hold = false;
    }
    ReleaseRecordedLongMessages();
    SetRefusingOutputError(MMSYSERR_ALLOCATED);
}

// Without an open test input the message is dropped, not kept for the next open.
void InjectMidiInput(DWORD msg)
{
    auto& in = mididev::TheInjector();
    {
        std::lock_guard guard(in.lock);
        if (!in.open)
            return;
        in.queue.push_back(msg);
    }
    in.changed.notify_all();
}

// Returns once the sink has finished the last queued message. Must not be called from within the
// sink's Data: busy stays true until Data returns, so the wait would never end.
void WaitMidiInputIdle()
{
    auto& in = mididev::TheInjector();
    std::unique_lock guard(in.lock);
    in.changed.wait(guard, [&] { return in.queue.empty() && !in.busy; });
}

} // namespace tcr
