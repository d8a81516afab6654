// The timed event list: a table of blocks of 512 records, the in-place sort
// and the searches the player and the reader use.
#include "MidiShared.h" // midihook's shared records

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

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
        if (b >= ArenaBlocks)
            delete[] reinterpret_cast<TMidiEventRec*>(Blocks[b]);
        Blocks[b] = nullptr;
    }
    std::free(Arena);
    Arena = nullptr;
    ArenaBlocks = 0;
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
    auto* block = BlockCount < ArenaBlocks
        ? static_cast<TMidiEventBlock*>(Arena) + BlockCount
        : reinterpret_cast<TMidiEventBlock*>(new TMidiEventRec[MidiBlockSize]);
    Blocks[BlockCount] = block;
    ++BlockCount;
    if (BlockCount < MidiMaxBlocks)
        Blocks[BlockCount] = nullptr;
    BlockFill = 0;
}

// A large song's records take one piece of memory in large pages where the
// system gives them (a 2 MB page holds the whole list): one page fault where
// small pages would take some 400, which is most of the cost of reading a
// large song in a new process. A hint only; smaller songs are left alone.
void TMidiStream::Reserve(int Records)
{
    constexpr std::size_t kLargePage = std::size_t(2) << 20;
    static_assert(sizeof(TMidiEventBlock) * MidiMaxBlocks <= kLargePage);
    if (Count != 0 || Arena != nullptr || Records < MidiMaxEvents / 2)
        return;
    Arena = std::aligned_alloc(kLargePage, kLargePage);
    if (!Arena)
        return;
    ::madvise(Arena, kLargePage, MADV_HUGEPAGE);
    ArenaBlocks = MidiMaxBlocks;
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

void TMidiStream::Sort()
{
    if (Sorted)
        return;
    if (Count >= 2) {
        // A stable sort: records with equal times keep their list order, so
        // a note-off and a new note-on of the same key at one tick, or a
        // program change before the first note of its track, play in the
        // order the file gives them.
        std::vector<TMidiEventRec> all;
        all.reserve(std::size_t(Count));
        for (int i = 0; i < Count; ++i)
            all.push_back(*EventAt(i));
        std::stable_sort(all.begin(), all.end(), [](const TMidiEventRec& a, const TMidiEventRec& b) {
            return a.Time < b.Time;
        });
        for (int i = 0; i < Count; ++i)
            *EventAt(i) = all[std::size_t(i)];
    }
    Sorted = true;
}

} // namespace tcr
