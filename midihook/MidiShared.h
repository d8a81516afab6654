// The records that cross from the program to the callback library midihook:
// the timed event list (TMidiStream of TMidiEventRec), the player's control
// record (TMidiControl), the numbers of the messages the callbacks post, and
// the table of the two calls midihook makes into the platform.
//
// Both deliverables compile this one declaration. It must stay free of the
// player and of the device layer: midihook is a shared library that links
// neither. Only TMidiStream's inline lookup is used by midihook; its other
// operations live in the program's midi library (midi/MidiStream.cpp).
//
// Threads: the user-interface thread writes everything here; the timer thread
// (TimerEvent, SecEvent) and the MIDI-input thread (midiHandler) read it, and
// the timer thread writes the position fields, the applied tempo and time
// signature, and the play index (see TMidiControl). Every
// field that one thread writes while another may read it is a relaxed
// std::atomic of the field's width. Fields written only before the callbacks
// can run (Wnd, Events, the event list's blocks while stopped) are plain.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/core/Exceptions.h"
#include "platform/core/WinTypes.h"

namespace tcr {

// A 64-bit result brought into 32 bits: the nearest value that fits.
inline std::int32_t ClampToInt32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// ---------------------------------------------------------------------------
// One timed event: 12 bytes, fields in this order with nothing between them.
//
//   Status $80..$EF  channel message; Data1, Data2 its data bytes
//   Status $F0/$F7   system exclusive; Data1 = length mod 256, Data2 = index
//                    in the player's SysEx list
//   Status $05       lyric syllable; Data1 = length, Data2 = offset in the
//                    lyric buffer
//   Status $06       marker; Data2 = index in the marker list
//   Status $51       tempo; Value = microseconds per quarter note
//   Status $58       time signature; Data1 = numerator, Data2 = denominator
//                    as a note value (2^exponent)
//   Status $59       key signature; Data1 = sharps/flats (signed byte),
//                    Data2 = 0 major, 1 minor
//
// A channel message is sent as Status + Data1 * 256 + Data2 * 65536.
struct TMidiEventRec {
    std::int32_t Time;   // absolute ticks from the start of the song
    std::uint8_t Status;
    std::uint8_t Data1;
    std::uint16_t Data2;
    std::int32_t Value;
};
static_assert(sizeof(TMidiEventRec) == 12, "TMidiEventRec must be 12 bytes");
static_assert(offsetof(TMidiEventRec, Time) == 0);
static_assert(offsetof(TMidiEventRec, Status) == 4);
static_assert(offsetof(TMidiEventRec, Data1) == 5);
static_assert(offsetof(TMidiEventRec, Data2) == 6);
static_assert(offsetof(TMidiEventRec, Value) == 8);

// Event kinds stored under their meta-event numbers.
constexpr std::uint8_t ME_LYRIC = 0x05;
constexpr std::uint8_t ME_MARKER = 0x06;
constexpr std::uint8_t ME_TEMPO = 0x51;
constexpr std::uint8_t ME_TIMESIG = 0x58;
constexpr std::uint8_t ME_KEYSIG = 0x59;

constexpr int MidiBlockSize = 512;   // records per block
constexpr int MidiMaxBlocks = 256;   // blocks in the table
constexpr int MidiMaxEvents = MidiBlockSize * MidiMaxBlocks; // 131,072

using TMidiEventBlock = TMidiEventRec[MidiBlockSize];

// "Out of buffers": the event list is full.
class EOutOfBuffers : public Exception {
public:
    EOutOfBuffers() : Exception("Out of buffers") {}
    using Exception::Exception;
};

// ---------------------------------------------------------------------------
// The timed event list: a table of up to 256 blocks of 512 records, allocated
// one block at a time and never moved, so a pointer to a record stays valid
// until Clear. Record i lies in block i / 512 at slot i % 512.
class TMidiStream {
public:
    TMidiStream();   // Blocks[0] := nil, then Clear
    ~TMidiStream();  // Clear
    TMidiStream(const TMidiStream&) = delete;
    TMidiStream& operator=(const TMidiStream&) = delete;

    // Frees every block (and the room of Reserve); Sorted and PlayIndex keep
    // their values.
    void Clear();
    // Appends one record; raises EOutOfBuffers when the table is full.
    // Inline: the reader adds every event of a song through it.
    void Add(std::int32_t Time, std::uint8_t Status, std::uint8_t Data1,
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
    void NewBlock();
    // The N-th record (from 0) with this status, or with this status after
    // clearing its low four bits when Masked; nullptr when there is none.
    TMidiEventRec* Find(std::uint8_t Status, int N, bool Masked) const;
    // The record at Index, nullptr outside 0..Count-1. midihook uses this
    // same inline lookup; reaching nullptr is the end of the song.
    TMidiEventRec* EventAt(int Index) const
    {
        if (Index < 0)
            return nullptr;
        const int b = Index / MidiBlockSize;
        const int s = Index % MidiBlockSize;
        if (b >= BlockCount || Blocks[b] == nullptr)
            return nullptr;
        if (b == BlockCount - 1 && s >= BlockFill)
            return nullptr;
        return &(*Blocks[b])[s];
    }
    // In a sorted list: the index of the last record earlier than Time, 0
    // when none is earlier.
    int IndexBefore(std::int32_t Time) const;
    // Orders the records by time unless Sorted is already set; records with
    // equal times keep their order. Slots keep their places: a sort moves
    // records' contents between slots.
    void Sort();

    // Fields, in declared order.
    std::int32_t TimeSigCount = 0;      // $58 records added since Clear
    bool Sorted = false;
    std::int32_t Count = 0;
    TMidiEventBlock* Blocks[MidiMaxBlocks] = {};
    std::int32_t BlockCount = 0;
    std::int32_t BlockFill = MidiBlockSize;
    std::int32_t MaxTime = 0;
    // Next record to play: the timer thread advances it, the player sets it
    // on rewind and seek (only while the timers are stopped).
    std::atomic<std::int32_t> PlayIndex{0};

    // Added for this platform: room for a large song's blocks in one piece
    // of memory (Reserve), which the first ArenaBlocks blocks take instead of
    // an allocation each; freed by Clear.
    void Reserve(int Records);
    void* Arena = nullptr;
    std::int32_t ArenaBlocks = 0;
};

// ---------------------------------------------------------------------------
// The player's control record, the user value of the 10 ms timer and the
// instance value of the MIDI input. Field order and widths as declared here;
// handles have pointer width. Relaxed atomics everywhere two threads meet.
//
//   written by the UI thread, read by the callbacks: Out, TempoScale,
//     Volume, DrumChannel, Transpose, SynthFlag, MuteMSBBank, Division,
//     DrumMap, EnableDrumMap, ProgMap, EnableProgMap, Metronome..,
//     InputNotify, ChannelOn, SongEpoch
//   written by the timer thread (and by the UI thread only while the timers
//     are stopped): the position (Now, NowCarry, BeatCount, StartDelay) and
//     the applied tempo and time signature (UsPerTick, UsPerQuarter,
//     Numerator, Denominator, TimeSigTime), which the timer applies itself
//     from the event list as it plays it, so no change of either waits for
//     the user-interface thread or is lost with a message; BeatOffTime
//     (timer only)
struct TMidiControl {
    HWND Wnd = 0;                          // the player's message window
    std::atomic<HMIDIOUT> Out{0};          // open output, 0 = none
    HMIDIIN In = 0;                        // open input, 0 = none (UI only)
    TMidiStream* Events = nullptr;         // the player's event list
    std::atomic<std::int32_t> UsPerTick{0};   // tempo div Division
    std::atomic<std::int32_t> Numerator{0};   // beats per bar
    std::atomic<std::int32_t> Denominator{0}; // note value of a beat (4)
    std::atomic<std::int32_t> TempoScale{0};  // percent, 100
    std::atomic<std::int32_t> Now{0};         // position, tenths of ticks
    std::atomic<std::int32_t> BeatOffTime{0}; // end of the current click
    std::atomic<std::uint8_t> Volume{0};      // 0..127
    std::atomic<std::uint8_t> DrumChannel{0}; // 0..15
    std::atomic<std::int32_t> Transpose{0};   // semitones
    std::atomic<bool> SynthFlag{false};       // Synth > 0
    std::atomic<bool> MuteMSBBank{false};
    std::atomic<std::uint16_t> Division{0};   // ticks per quarter note
    std::atomic<std::uint8_t> DrumMap[128] = {};
    std::atomic<bool> EnableDrumMap{false};
    std::atomic<std::uint8_t> ProgMap[128] = {};
    std::atomic<bool> EnableProgMap{false};
    std::atomic<std::int32_t> BeatCount{0};   // beats since TimeSigTime
    std::atomic<std::int32_t> TimeSigTime{0}; // tick where the signature began
    std::int32_t TrackCount = 0;              // reader only
    std::atomic<std::int32_t> StartDelay{0};  // lead-in periods left
    std::atomic<bool> Metronome{false};
    std::atomic<std::uint8_t> MetroNote{0};
    std::atomic<std::uint8_t> MetroVol{0};
    std::atomic<std::uint8_t> MetroNote2{0};
    std::atomic<std::uint8_t> MetroVol2{0};
    std::atomic<bool> InputNotify{false};     // post MPM_INPUT
    std::atomic<bool> ChannelOn[16] = {};
    // Added for this platform: the song epoch. The player changes it whenever
    // it clears, rewinds or seeks the song (always with the timers stopped).
    // The timer callback carries it in the high half of every message's
    // wParam (MpmWParam), and the player drops messages of an older epoch, so
    // a queued message never reaches a song it was not posted for.
    std::atomic<std::uint32_t> SongEpoch{0};
    // Added for this platform: the applied tempo whole, in microseconds per
    // quarter note (UsPerTick is it divided by Division), which times the
    // position exactly; and what the last period left over of a tenth of a
    // tick, in units of which a tenth of a tick at the tempo takes
    // UsPerQuarter and a period gives 1000 x Division x TempoScale, carried
    // into the next period so that the position never drifts.
    std::atomic<std::int32_t> UsPerQuarter{0};
    std::atomic<std::int32_t> NowCarry{0};
};

static_assert(sizeof(std::atomic<std::int32_t>) == 4);
static_assert(sizeof(std::atomic<std::uint16_t>) == 2);
static_assert(sizeof(std::atomic<std::uint8_t>) == 1);
static_assert(sizeof(std::atomic<bool>) == 1);
static_assert(sizeof(std::atomic<HMIDIOUT>) == sizeof(void*));
static_assert(std::atomic<std::int32_t>::is_always_lock_free);
static_assert(std::atomic<HMIDIOUT>::is_always_lock_free);
static_assert(offsetof(TMidiControl, Wnd) == 0);
static_assert(offsetof(TMidiControl, Out) == sizeof(void*));

// ---------------------------------------------------------------------------
// Messages posted by the callbacks to TMidiControl::Wnd (107 is unused).
constexpr UINT MPM_SYSEX = 102;      // lParam: the event
constexpr UINT MPM_TEMPO = 103;      // lParam: the event
constexpr UINT MPM_BEAT = 104;       // wParam: beat within the bar
constexpr UINT MPM_BEATOFF = 105;
constexpr UINT MPM_SONGEND = 106;
constexpr UINT MPM_SYBIL = 108;      // lParam: the event
constexpr UINT MPM_TIMESIG = 109;    // lParam: the event
constexpr UINT MPM_KEYSIG = 110;     // lParam: the event
constexpr UINT MPM_CHANVOL = 111;    // wParam: channel, lParam: value
constexpr UINT MPM_PROGCHANGE = 112; // wParam: channel, lParam: program
constexpr UINT MPM_INPUT = 113;      // wParam: the raw input message
constexpr UINT MPM_MARKER = 114;     // lParam: the event
constexpr UINT MPM_FIRST = MPM_SYSEX;
constexpr UINT MPM_LAST = MPM_MARKER;

// The once-a-second message to the player's second window.
constexpr UINT MPM_WM_NULL = 0;

// wParam of every message but MPM_INPUT: the message's own value in the low 32 bits,
// the song epoch of the control record in the high 32 bits.
constexpr int MpmEpochShift = 32;
static_assert(sizeof(WPARAM) == 8, "the epoch needs a 64-bit wParam");
inline WPARAM MpmWParam(std::uint32_t epoch, std::uint32_t value)
{
    return (static_cast<WPARAM>(epoch) << MpmEpochShift) | value;
}
inline std::uint32_t MpmEpoch(WPARAM wParam)
{
    return static_cast<std::uint32_t>(wParam >> MpmEpochShift);
}
inline std::uint32_t MpmValue(WPARAM wParam)
{
    return static_cast<std::uint32_t>(wParam);
}

// ---------------------------------------------------------------------------
// The only two calls midihook makes out of itself. The program fills the
// table once (the player does it when it is created) with the platform's
// message posting and short-message write; until then midihook's calls do
// nothing.
struct TMidiHookCalls {
    // Post a message to a window; the result is ignored.
    void (*PostMessage)(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Write a short message to an open output device; the result is ignored.
    MMRESULT (*ShortMsg)(HMIDIOUT out, DWORD msg);
};

} // namespace tcr
