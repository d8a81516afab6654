// Lets an audio output rest while nothing sounds.
//
// A software synthesizer that plays through the sound server renders and
// hands over silence at the full rate for as long as its output is open,
// which keeps a core busy all day for nothing. AudioRest closes the output
// once no voice has sounded and no message has arrived for a while, and
// opens it again at the next message. A song start sends its resets half a
// second before the first note, so the output is back in time.
//
// A keeper thread does the opening and closing; Activity, called by the
// threads that send to the synthesizer, never blocks, locks or allocates.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tcr {

class AudioRest {
public:
    struct Hooks {
        std::function<bool()> open;   // opens the output; false when it cannot
        std::function<void()> close;  // closes it
        std::function<int()> voices;  // the voices sounding now (any thread)
    };

    // The output is open when the keeper starts. RestAfter: how long the
    // synthesizer must stay silent and unused; Poll: how often the keeper
    // looks while the output is open.
    AudioRest(Hooks hooks, std::chrono::milliseconds restAfter,
              std::chrono::milliseconds poll = std::chrono::milliseconds(500));
    // Stops the keeper. The output stays as it is (open or closed); Open()
    // says which.
    ~AudioRest();
    AudioRest(const AudioRest&) = delete;
    AudioRest& operator=(const AudioRest&) = delete;

    // A message for the synthesizer: wakes a resting output. Any thread.
    void Activity();

    // Whether the output is open (approximate while the keeper works).
    bool Open() const { return !resting_.load(); }
    // How often the output has been closed and opened again.
    int Rests() const { return rests_.load(std::memory_order_relaxed); }
    int Wakes() const { return wakes_.load(std::memory_order_relaxed); }

private:
    static std::int64_t NowMs();
    void Keep();

    Hooks hooks_;
    std::chrono::milliseconds restAfter_, poll_;
    std::atomic<std::int64_t> lastActivity_;
    std::atomic<bool> resting_{false};
    std::atomic<std::uint32_t> wake_{0};
    std::atomic<int> rests_{0}, wakes_{0};
    std::mutex lock_; // the keeper's timed wait and the stop request only
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread keeper_;
};

} // namespace tcr
