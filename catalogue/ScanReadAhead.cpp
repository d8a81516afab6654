// The folder scan's read-ahead: one lister thread, a pool of readers.
#include "catalogue/ScanReadAhead.h"

#include "catalogue/ScanListing.h"

#include <algorithm>

namespace tcr {

TScanReadAhead::TScanReadAhead(Plan plan, std::vector<std::unique_ptr<TSongReader>> readers)
    : plan_(std::move(plan)), readers_(std::move(readers))
{
    if (plan_.Window < 1)
        plan_.Window = 1;
    try {
        for (auto& r : readers_)
            workers_.emplace_back([this, reader = r.get()] { Worker(*reader); });
        lister_ = std::thread([this] { Lister(); });
    } catch (...) {
        // No thread to be had: whatever started ends, the scan reads alone.
        {
            std::lock_guard lock(mutex_);
            stop_ = listed_ = true;
        }
        work_.notify_all();
        for (auto& w : workers_)
            w.join();
        workers_.clear();
    }
}

TScanReadAhead::~TScanReadAhead()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    room_.notify_all();
    done_.notify_all();
    if (lister_.joinable())
        lister_.join();
    for (auto& w : workers_)
        w.join();
}

void TScanReadAhead::Lister()
{
    try {
        TScanFolder root(plan_.Root);
        if (root.Ok()) {
            TScanStack stack;
            stack.Push(root);
            ListFolder(root, plan_.Root, stack);
        }
    } catch (...) {
        // Out of memory while listing: the scan reads the rest itself.
    }
    std::lock_guard lock(mutex_);
    listed_ = true;
    done_.notify_all();
}

// The same walk as the scan's, down to where the scan would stop: a
// sub-folder that cannot be entered ends it.
void TScanReadAhead::ListFolder(const TScanFolder& folder, const std::string& path, TScanStack& stack)
{
    for (const TScanEntry& e : folder.List()) {
        if (EntersFolder(e, plan_.Subdirs, folder, stack)) {
            TScanFolder sub(folder, e.Name);
            if (!sub.Ok())
                throw std::exception();
            stack.Push(sub);
            ListFolder(sub, JoinScanPath(path, e.Name), stack);
            stack.Pop();
        } else if (IsSongFileName(e.Name) && plan_.NeedsRead(path, e.Name)) {
            if (!Push(JoinScanPath(path, e.Name)))
                throw std::exception(); // stopped
        }
    }
}

bool TScanReadAhead::Push(std::string path)
{
    auto job = std::make_shared<Job>();
    job->Path = std::move(path);
    std::unique_lock lock(mutex_);
    // A full window is let drain to half before the lister goes on, so that
    // it is woken once for many files rather than for each.
    if (order_.size() >= std::size_t(plan_.Window))
        room_.wait(lock, [&] { return stop_ || order_.size() <= LowWater(); });
    if (stop_)
        return false;
    order_.push_back(job);
    todo_.push_back(std::move(job));
    work_.notify_one();
    if (order_.size() == 1)
        done_.notify_one();
    return true;
}

void TScanReadAhead::Worker(TSongReader& reader)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return stop_ || !todo_.empty(); });
        if (stop_)
            return;
        std::shared_ptr<Job> job = std::move(todo_.front());
        todo_.pop_front();
        if (job->Dropped)
            continue;
        job->Started = true;
        lock.unlock();
        TSongInfo result = reader.Read(job->Path, plan_.WithTitle);
        lock.lock();
        job->Result = std::move(result);
        job->Done = true;
        if (!order_.empty() && job == order_.front())
            done_.notify_one();
    }
}

void TScanReadAhead::Drop(std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        order_.front()->Dropped = true;
        if (order_.front()->Done)
            ++wasted_;
        order_.pop_front();
    }
    Drained();
}

void TScanReadAhead::Drained()
{
    if (order_.size() <= LowWater())
        room_.notify_one();
}

std::optional<TSongInfo> TScanReadAhead::Take(const std::string& path, TSongReader* helper)
{
    std::unique_lock lock(mutex_);
    // While the walks agree, the file asked for is always the first job:
    // wait for the lister to get there.
    done_.wait(lock, [&] { return !order_.empty() || listed_ || stop_; });
    std::size_t at = 0;
    while (at < order_.size() && order_[at]->Path != path)
        ++at;
    if (at == order_.size()) {
        // The tree changed under the scan: start again from what comes next.
        Drop(order_.size());
        return std::nullopt;
    }
    Drop(at);
    std::shared_ptr<Job> job = order_.front();
    while (!job->Done && !stop_) {
        if (!job->Started) {
            // No worker has got to it (on a busy machine they may wait for
            // a core): the scan reads it itself rather than wait.
            job->Dropped = true;
            order_.pop_front();
            Drained();
            return std::nullopt;
        }
        // A worker is reading it: rather than sleep, read the next file no
        // worker has started, as one more worker would.
        std::shared_ptr<Job> next;
        while (helper && !todo_.empty() && !next) {
            next = std::move(todo_.front());
            todo_.pop_front();
            if (next->Dropped)
                next.reset();
        }
        if (!next) {
            done_.wait(lock, [&] { return job->Done || stop_; });
            break;
        }
        next->Started = true;
        lock.unlock();
        TSongInfo result = helper->Read(next->Path, plan_.WithTitle);
        lock.lock();
        next->Result = std::move(result);
        next->Done = true;
    }
    if (!job->Done)
        return std::nullopt;
    order_.pop_front();
    Drained();
    return std::move(job->Result);
}

int TScanReadAhead::DefaultThreads()
{
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, 8);
}

std::uint64_t TScanReadAhead::Wasted() const
{
    std::lock_guard lock(mutex_);
    return wasted_;
}

} // namespace tcr
