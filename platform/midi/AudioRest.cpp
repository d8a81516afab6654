#include "platform/midi/AudioRest.h"

#include <algorithm>

namespace tcr {

AudioRest::AudioRest(Hooks hooks, std::chrono::milliseconds restAfter, std::chrono::milliseconds poll)
    : hooks_(std::move(hooks)), restAfter_(restAfter), poll_(poll), lastActivity_(NowMs())
{
    keeper_ = std::thread([this] { Keep(); });
}

AudioRest::~AudioRest()
{
    {
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    stopped_.notify_all();
    wake_.fetch_add(1);
    wake_.notify_all();
    keeper_.join();
}

std::int64_t AudioRest::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void AudioRest::Activity()
{
    // Sequentially consistent: either the keeper sees this time after it
    // has marked the output resting, or this call sees the mark and wakes it.
    lastActivity_.store(NowMs());
    if (resting_.load()) {
        wake_.fetch_add(1);
        wake_.notify_one();
    }
}

void AudioRest::Keep()
{
    std::int64_t silentSince = NowMs();
    std::unique_lock guard(lock_);
    while (!stop_) {
        if (!resting_.load()) {
            stopped_.wait_for(guard, poll_, [this] { return stop_; });
            if (stop_)
                break;
            const std::int64_t now = NowMs();
            if (hooks_.voices() > 0)
                silentSince = now;
            const std::int64_t quietSince = std::max(silentSince, lastActivity_.load());
            if (now - quietSince < restAfter_.count())
                continue;
            guard.unlock();
            hooks_.close();
            guard.lock();
            const std::uint32_t seen = wake_.load();
            resting_.store(true);
            rests_.fetch_add(1, std::memory_order_relaxed);
            // A message that came while the output closed wakes it at once.
            if (lastActivity_.load() <= quietSince) {
                guard.unlock();
                wake_.wait(seen);
                guard.lock();
            }
            if (stop_)
                break;
        }
        // Resting and woken: open again. When that fails the output stays
        // closed until the next message tries again.
        guard.unlock();
        const bool opened = hooks_.open();
        guard.lock();
        if (opened) {
            silentSince = NowMs();
            resting_.store(false);
            wakes_.fetch_add(1, std::memory_order_relaxed);
        } else if (!stop_) {
            const std::uint32_t seen = wake_.load();
            guard.unlock();
            wake_.wait(seen);
            guard.lock();
        }
    }
}

} // namespace tcr
