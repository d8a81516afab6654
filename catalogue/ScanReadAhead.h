// Read-ahead for the folder scan: a lister thread walks the same tree in
// the same order as the scan, and every song file the scan will read is
// read beforehand by a pool of worker threads, each with a reader of its
// own. The scan then asks for each file's result in its own order. The
// results are only a cache: a file the read-ahead does not have is read by
// the scan itself, so what the scan records never depends on the threads.
#pragma once

#include "catalogue/SongInfo.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tcr {

class TScanFolder;
class TScanStack;

class TScanReadAhead {
public:
    struct Plan {
        std::string Root;  // the folder's full path, as the scan walks it
        bool Subdirs = true;
        bool WithTitle = true;
        // Whether the scan will read the file Name of folder Path. Called on
        // the lister thread: it may only look at data nobody changes while
        // the scan runs.
        std::function<bool(std::string_view path, std::string_view name)> NeedsRead;
        // Results read but not taken yet, at most.
        int Window = 512;
    };

    // One worker thread per reader; the readers are made by the caller (on
    // its own thread) and used by their worker only.
    TScanReadAhead(Plan plan, std::vector<std::unique_ptr<TSongReader>> readers);
    // Stops the lister and the workers and waits for them.
    ~TScanReadAhead();
    TScanReadAhead(const TScanReadAhead&) = delete;
    TScanReadAhead& operator=(const TScanReadAhead&) = delete;

    // The result for the file at Path, waiting for it while it is being
    // read; nothing when the read-ahead has not got it or no worker has
    // started on it yet (the caller reads it). While it waits, Helper (the
    // caller's own reader, when given) reads files no worker has started.
    std::optional<TSongInfo> Take(const std::string& path, TSongReader* helper = nullptr);

    // Worker threads for this machine: one core is left to the scan itself.
    static int DefaultThreads();

    // Reads the read-ahead made that nobody took (for the benchmarks).
    std::uint64_t Wasted() const;

private:
    struct Job {
        std::string Path;
        TSongInfo Result;
        bool Started = false; // a worker is reading it
        bool Done = false;
        bool Dropped = false;
    };

    void Lister();
    void ListFolder(const TScanFolder& folder, const std::string& path, TScanStack& stack);
    bool Push(std::string path);
    void Worker(TSongReader& reader);
    void Drop(std::size_t count);
    // Wakes the lister once the window has drained to LowWater.
    void Drained();
    std::size_t LowWater() const { return std::size_t(plan_.Window) / 2; }

    Plan plan_;
    std::vector<std::unique_ptr<TSongReader>> readers_;
    mutable std::mutex mutex_;
    std::condition_variable work_;  // workers: a job to read, or stop
    std::condition_variable done_;  // the scan: a job pushed or read, the lister ended
    std::condition_variable room_;  // the lister: room in the window, or stop
    std::deque<std::shared_ptr<Job>> order_; // every job not taken yet, in the scan's order
    std::deque<std::shared_ptr<Job>> todo_;  // jobs no worker has started
    bool stop_ = false;
    bool listed_ = false; // the lister has ended
    std::uint64_t wasted_ = 0;
    std::thread lister_;
    std::vector<std::thread> workers_;
};

} // namespace tcr
