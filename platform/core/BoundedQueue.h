// A bounded queue of fixed cells for many producers and consumers (after
// D. Vyukov's bounded queue): each cell's sequence number says whether it is
// free for the push with ticket pos (seq == pos) or holds that push's item
// (seq == pos + 1). No locks and no allocation on either side once built, so
// a real-time thread may push into it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tcr {

template <class T, std::size_t Capacity> class BoundedQueue {
    static_assert((Capacity & (Capacity - 1)) == 0, "the capacity must be a power of two");

public:
    BoundedQueue()
    {
        for (std::size_t i = 0; i < Capacity; ++i)
            cells_[i].seq.store(i, std::memory_order_relaxed);
    }
    BoundedQueue(const BoundedQueue&) = delete;
    BoundedQueue& operator=(const BoundedQueue&) = delete;

    // False, changing nothing, when the queue is full.
    bool Push(const T& item)
    {
        std::size_t pos = tail_.load(std::memory_order_relaxed);
        Cell* cell;
        for (;;) {
            cell = &cells_[pos & kMask];
            const std::size_t seq = cell->seq.load(std::memory_order_acquire);
            const auto diff = static_cast<std::intptr_t>(seq) - static_cast<std::intptr_t>(pos);
            if (diff == 0) {
                if (tail_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                    break;
            } else if (diff < 0) {
                return false; // full
            } else {
                pos = tail_.load(std::memory_order_relaxed);
            }
        }
        cell->item = item;
        cell->seq.store(pos + 1, std::memory_order_release);
        return true;
    }

    // False when the queue is empty (or the next item is still being written).
    bool Pop(T& item)
    {
        std::size_t pos = head_.load(std::memory_order_relaxed);
        Cell* cell;
        for (;;) {
            cell = &cells_[pos & kMask];
            const std::size_t seq = cell->seq.load(std::memory_order_acquire);
            const auto diff = static_cast<std::intptr_t>(seq) - static_cast<std::intptr_t>(pos + 1);
            if (diff == 0) {
                if (head_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                    break;
            } else if (diff < 0) {
                return false;
            } else {
                pos = head_.load(std::memory_order_relaxed);
            }
        }
        item = cell->item;
        cell->seq.store(pos + kMask + 1, std::memory_order_release);
        return true;
    }

    // Items waiting (approximate while others push or pop).
    std::size_t Size() const
    {
        const std::size_t t = tail_.load(std::memory_order_acquire);
        const std::size_t h = head_.load(std::memory_order_acquire);
        return t > h ? t - h : 0;
    }

private:
    static constexpr std::size_t kMask = Capacity - 1;
    struct Cell {
        std::atomic<std::size_t> seq;
        T item;
    };
    std::array<Cell, Capacity> cells_;
    alignas(64) std::atomic<std::size_t> tail_{0};
    alignas(64) std::atomic<std::size_t> head_{0};
};

} // namespace tcr
