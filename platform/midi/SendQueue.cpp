#include "platform/midi/SendQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/core/BoundedQueue.h"

namespace tcr::mididev {
namespace {

class QueuedOutput final : public OutDevice {
public:
    QueuedOutput(std::unique_ptr<OutDevice> device, OutSink& sink, int wakeFd)
        : device_(std::move(device)), sink_(sink), wakeFd_(wakeFd)
    {
        thread_ = std::thread([this] { Run(); });
    }

    ~QueuedOutput() override
    {
        Stop();
        ::close(wakeFd_);
    }

    // Any thread, the timer thread among them: a push and, when the writer
    // sleeps, one write to an eventfd. Nothing here locks, waits or
    // allocates.
    MMRESULT ShortMsg(DWORD msg) override
    {
        if (const MMRESULT failed = failed_.load(std::memory_order_relaxed))
            return failed;
        return Send({Kind::Short, msg, nullptr}) ? MMSYSERR_NOERROR : MIDIERR_NOTREADY;
    }

    MMRESULT LongMsg(MIDIHDR* hdr, bool& done) override
    {
        done = false; // the writer hands it back
        return Send({Kind::Long, 0, hdr}) ? MMSYSERR_NOERROR : MIDIERR_NOTREADY;
    }

    MMRESULT Reset() override
    {
        const std::uint64_t ticket = resetsAsked_.fetch_add(1, std::memory_order_relaxed) + 1;
        while (!Send({Kind::Reset, 0, nullptr}))
            std::this_thread::yield(); // a full queue: the writer makes room
        std::unique_lock guard(doneLock_);
        done_.wait(guard, [&] { return resetsDone_ >= ticket; });
        return resetResult_;
    }

    MMRESULT Close() override
    {
        Stop();
        return device_->Close();
    }

    MMRESULT Prepare() override { return device_->Prepare(); }

private:
    enum class Kind : std::uint8_t { Short, Long, Reset, Stop };
    struct Item {
        Kind kind;
        DWORD msg;
        MIDIHDR* hdr;
    };

    bool Send(const Item& item)
    {
        if (!queue_.Push(item))
            return false;
        // Pairs with the writer's fence: either it sees the item before it
        // sleeps, or this sees it sleeping and wakes it.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (sleeping_.load(std::memory_order_relaxed) &&
            sleeping_.exchange(false, std::memory_order_acq_rel)) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
        }
        return true;
    }

    void Stop()
    {
        if (!thread_.joinable())
            return;
        while (!Send({Kind::Stop, 0, nullptr}))
            std::this_thread::yield();
        thread_.join();
    }

    // The writer: everything in order; false after the stop.
    bool Deliver(const Item& item)
    {
        switch (item.kind) {
        case Kind::Short: {
            // A busy device loses the message; a device gone stays gone.
            const MMRESULT r = device_->ShortMsg(item.msg);
            if (r != MMSYSERR_NOERROR && r != MIDIERR_NOTREADY)
                failed_.store(r, std::memory_order_relaxed);
            return true;
        }
        case Kind::Long: {
            bool done = false;
            // A message the device refuses is given back all the same, so
            // its header is released.
            if (device_->LongMsg(item.hdr, done) != MMSYSERR_NOERROR || done)
                sink_.LongDone(item.hdr);
            return true;
        }
        case Kind::Reset: {
            const MMRESULT r = device_->Reset();
            {
                std::lock_guard guard(doneLock_);
                resetResult_ = r;
                ++resetsDone_;
            }
            done_.notify_all();
            return true;
        }
        case Kind::Stop:
            return false;
        }
        return true;
    }

    void Run()
    {
        Item item;
        for (;;) {
            if (queue_.Pop(item)) {
                if (!Deliver(item))
                    return;
                continue;
            }
            sleeping_.store(true, std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (queue_.Pop(item)) {
                sleeping_.store(false, std::memory_order_relaxed);
                if (!Deliver(item))
                    return;
                continue;
            }
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
        }
    }

    std::unique_ptr<OutDevice> device_;
    OutSink& sink_;
    const int wakeFd_;
    BoundedQueue<Item, kSendQueueCapacity> queue_;
    std::atomic<bool> sleeping_{false};
    std::atomic<MMRESULT> failed_{MMSYSERR_NOERROR};
    std::atomic<std::uint64_t> resetsAsked_{0};
    std::mutex doneLock_;
    std::condition_variable done_;
    std::uint64_t resetsDone_ = 0; // under doneLock_
    MMRESULT resetResult_ = MMSYSERR_NOERROR;
    std::thread thread_;
};

} // namespace

std::unique_ptr<OutDevice> QueueSends(std::unique_ptr<OutDevice> device, OutSink& sink)
{
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC);
    if (wakeFd < 0)
        return nullptr;
    return std::make_unique<QueuedOutput>(std::move(device), sink, wakeFd);
}

} // namespace tcr::mididev
