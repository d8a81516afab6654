// The timed event list: a table of blocks of 512 records, the in-place sort
// and the searches the player and the reader use.
#include "midi/MidiShared.h"

#include <new>
#include <utility>

namespace tcr {

TMidiStream::TMidiStream()
{
    Blocks[0] = nullptr;
    Clear();
}

TMidiStream::~TMidiStream()
{
    Clear();
}

void TMidiStream::Clear()
{
    for (int b = 0; b < MidiMaxBlocks && Blocks[b] != nullptr; ++b) {
        delete[] reinterpret_cast<TMidiEventRec*>(Blocks[b]);
        Blocks[b] = nullptr;
    }
    Blocks[0] = nullptr;
    BlockCount = 0;
    BlockFill = MidiBlockSize;
    Count = 0;
    TimeSigCount = 0;
    MaxTime = 0;
}

void TMidiStream::NewBlock()
{
    if (BlockCount >= MidiMaxBlocks)
        throw EOutOfBuffers();
    // std::bad_alloc leaves the list as it was.
    auto* block = reinterpret_cast<TMidiEventBlock*>(new TMidiEventRec[MidiBlockSize]);
    Blocks[BlockCount] = block;
    ++BlockCount;
    if (BlockCount < MidiMaxBlocks)
        Blocks[BlockCount] = nullptr;
    BlockFill = 0;
}

void TMidiStream::Add(std::int32_t Time, std::uint8_t Status, std::uint8_t Data1,
                      std::uint16_t Data2, std::int32_t Value)
{
    Sorted = false;
    if (BlockFill > MidiBlockSize - 1)
        NewBlock();
    if (Time > MaxTime)
        MaxTime = Time;
    if (Status == ME_TIMESIG)
        ++TimeSigCount;
    TMidiEventRec& rec = (*Blocks[BlockCount - 1])[BlockFill];
    rec.Time = Time;
    rec.Status = Status;
    rec.Data1 = Data1;
    rec.Data2 = Data2;
    rec.Value = Value;
    ++Count;
    ++BlockFill;
}

TMidiEventRec* TMidiStream::Find(std::uint8_t Status, int N, bool Masked) const
{
    if (N < 0)
        return nullptr;
    for (int i = 0; i < Count; ++i) {
        TMidiEventRec* rec = EventAt(i);
        const std::uint8_t s = Masked ? std::uint8_t(rec->Status & 0xF0) : rec->Status;
        if (s == Status && N-- == 0)
            return rec;
    }
    return nullptr;
}

int TMidiStream::IndexBefore(std::int32_t Time) const
{
    if (BlockCount == 0)
        return 0;
    int b = 0;
    while (b < BlockCount && (*Blocks[b])[0].Time < Time)
        ++b;
    if (b > 0)
        --b;
    const int n = (b == BlockCount - 1) ? BlockFill : MidiBlockSize;
    int s = 0;
    while (s < n && (*Blocks[b])[s].Time < Time)
        ++s;
    if (s > 0)
        --s;
    return b * MidiBlockSize + s;
}

void TMidiStream::Swap(int A, int B)
{
    std::swap((*Blocks[A / MidiBlockSize])[A % MidiBlockSize],
              (*Blocks[B / MidiBlockSize])[B % MidiBlockSize]);
}

void TMidiStream::Sort()
{
    if (Sorted)
        return;
    if (Count >= 2)
        QuickSort(0, Count);
    Sorted = true;
}

// Quicksort on the range of N records from Lo, with a median-of-three pivot
// and the records equal to the pivot gathered in the middle. It recurses
// into the smaller part only. Times are compared by their signed difference.
void TMidiStream::QuickSort(int Lo, int N)
{
    auto T = [this](int k) { return TimeOf(k); };
    // a > b by the signed 32-bit difference of the two times
    auto greater = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)) > 0;
    };
    for (;;) {
        if (N < 2)
            return;
        if (N == 2) {
            if (greater(T(Lo), T(Lo + 1)))
                Swap(Lo, Lo + 1);
            return;
        }
        const int Hi = Lo + N - 1;
        const int Mid = Lo + N / 2;
        if (greater(T(Mid), T(Hi)))
            Swap(Mid, Hi);
        if (greater(T(Mid), T(Lo)))
            Swap(Mid, Lo);
        else if (greater(T(Lo), T(Hi)))
            Swap(Lo, Hi);
        if (N == 3) {
            Swap(Lo, Mid);
            return;
        }
        const std::int32_t P = T(Lo);
        auto cmp = [&](int k) { // <0 below, 0 equal, >0 above the pivot
            const std::int32_t t = T(k);
            return greater(t, P) ? 1 : (greater(P, t) ? -1 : 0);
        };
        int E = Lo + 1;
        int i = Lo + 1;
        int j = Hi;
        for (;;) {
            bool done = false;
            // Left scan over records not above the pivot.
            while (cmp(i) <= 0) {
                if (cmp(i) == 0) {
                    Swap(i, E);
                    ++E;
                }
                if (j <= i) {
                    done = true;
                    break;
                }
                ++i;
            }
            if (done)
                break;
            // Right scan: record i is above the pivot.
            while (j > i) {
                if (cmp(j) > 0) {
                    --j;
                } else {
                    Swap(i, j);
                    if (cmp(i) < 0) {
                        ++i;
                        --j;
                    }
                    break;
                }
            }
            if (j <= i)
                break;
        }
        if (cmp(i) <= 0)
            ++i;
        // Move the run equal to the pivot to just before i.
        int k = Lo;
        int m = i - 1;
        while (k < E && m >= E) {
            Swap(k, m);
            ++k;
            --m;
        }
        const int Below = i - E;
        const int Above = Lo + N - i;
        if (Below > Above) {
            QuickSort(i, Above);
            N = Below;
        } else {
            QuickSort(Lo, Below);
            Lo = i;
            N = Above;
        }
    }
}

} // namespace tcr
