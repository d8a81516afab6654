// The timer callbacks, the MIDI-input thru and the ring buffer.
//
// Threads: TimerEvent and SecEvent run on the timer thread, midiHandler on
// the MIDI-input thread, while the user-interface thread changes the control
// record at any moment. Every shared field is a relaxed atomic, read where it
// is used, so a change takes effect within one period. Nothing here
// allocates, locks or waits.
//
// Arithmetic is done in 64 bits, so no value that a song or a setting can
// hold overflows; a zero divisor (no tempo yet, a zero tempo scale, a
// signature with a zero numerator or denominator) skips the step that needs
// it or gives 0, and never stops the timer thread.
#include "MidiHook.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/midi/MidiDevices.h" // declarations only: MIM_DATA, MIDICALLBACK
#include "platform/midi/Messages.h"    // declarations only: WM_NULL
#include "platform/timer/Timer.h"

namespace tcr {
namespace {

static_assert(std::is_same_v<decltype(&TimerEvent), LPTIMECALLBACK>);
static_assert(std::is_same_v<decltype(&SecEvent), LPTIMECALLBACK>);
static_assert(std::is_same_v<decltype(&midiHandler), MIDICALLBACK>);
static_assert(offsetof(TCircbufRec, BufferStart) == 8);
static_assert(offsetof(TCircbufRec, WritePosition) == 8 + 2 * sizeof(void*));
static_assert(offsetof(TCircbufRec, Capacity) == 8 + 3 * sizeof(void*) + 6);
static_assert(offsetof(TCircbufRec, Count) == 8 + 3 * sizeof(void*) + 8);

constexpr auto kRelaxed = std::memory_order_relaxed;

constexpr DWORD_PTR kActiveSensing = 0xFE;
constexpr DWORD_PTR kTimingClock = 0xF8;

using PostFn = decltype(TMidiHookCalls::PostMessage);
using ShortMsgFn = decltype(TMidiHookCalls::ShortMsg);
std::atomic<PostFn> g_post{nullptr};
std::atomic<ShortMsgFn> g_shortMsg{nullptr};

void Post(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (const PostFn post = g_post.load(kRelaxed))
        post(wnd, msg, wParam, lParam);
}

void Write(HMIDIOUT out, DWORD msg) {
    if (const ShortMsgFn write = g_shortMsg.load(kRelaxed))
        write(out, msg);
}

std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// a mod b with the sign of a; 0 when b is 0.
std::int64_t ModOrZero(std::int64_t a, std::int64_t b) {
    return b == 0 ? 0 : a % b;
}

DWORD ShortMessage(std::uint32_t status, std::uint32_t d1, std::uint32_t d2) {
    return status + (d1 << 8) + (d2 << 16);
}

// The note folded into 0..127 by whole octaves.
std::int64_t FoldIntoRange(std::int64_t note) {
    if (note < 0)
        note += 12 * ((-note + 11) / 12);
    if (note > 127)
        note -= 12 * ((note - 127 + 11) / 12);
    return note;
}

// One song message through the player's settings: note messages get the
// volume, the transposition and the channel switches, controller 7 and
// program changes are reported, bank select can be muted, the program map
// applies.
void SendChannelMessage(const TMidiControl& ctl, HMIDIOUT out, WPARAM epochBits, DWORD msg) {
    const DWORD status = msg & 0xFF;
    const DWORD kind = msg & 0xF0;
    const DWORD channel = msg & 0x0F;
    const DWORD d1 = (msg >> 8) & 0xFF;
    const DWORD d2 = (msg >> 16) & 0xFF;
    switch (kind) {
    case 0x80:
    case 0x90:
        if (!ctl.SynthFlag.load(kRelaxed)) {
            // The synthesizer stays at full volume; the notes are softened.
            const std::int64_t volume = ctl.Volume.load(kRelaxed);
            const std::int64_t velocity = std::clamp<std::int64_t>(d2 - (127 - volume), 0, 127);
            std::int64_t note = d1;
            if (channel != ctl.DrumChannel.load(kRelaxed))
                note = FoldIntoRange(note + ctl.Transpose.load(kRelaxed));
            msg = ShortMessage(status, static_cast<DWORD>(note), static_cast<DWORD>(velocity));
        }
        if (!ctl.ChannelOn[channel].load(kRelaxed))
            return;
        break;
    case 0xB0:
        if (d1 == 0 && ctl.MuteMSBBank.load(kRelaxed))
            return;
        if (d1 == 7)
            Post(ctl.Wnd, MPM_CHANVOL, epochBits | channel, static_cast<LPARAM>(d2));
        break;
    case 0xC0:
        Post(ctl.Wnd, MPM_PROGCHANGE, epochBits | channel, static_cast<LPARAM>(d1));
        if (ctl.EnableProgMap.load(kRelaxed))
            msg = ShortMessage(status, ctl.ProgMap[d1 & 0x7F].load(kRelaxed), d2);
        break;
    default: // key pressure, channel pressure, pitch bend
        break;
    }
    Write(out, msg);
}

bool IsFirstBeatOfBar(std::int64_t beatCount, std::int64_t numerator) {
    return ModOrZero(beatCount - 1, numerator) == 0;
}

// The position moves by one period of the song: 10 ms at the tempo scale.
// A tenth of a tick at a tempo of T microseconds per quarter note takes T
// units of time, a period gives 1000 x Division x TempoScale of them (96
// tenths at 500,000 and Division 480, 192 at scale 200), and what a period
// leaves over is carried into the next (NowCarry), so over a whole song
// the position is exact. A tempo change that falls due in the period holds
// from its own tick: the part of the period before it runs at the old
// tempo, the rest at the new one. Without a tempo (0 or less) the position
// stays.
std::int64_t AdvancePosition(TMidiControl& ctl) {
    std::int64_t now = ctl.Now.load(kRelaxed);
    std::int64_t tempo = ctl.UsPerQuarter.load(kRelaxed);
    const std::int64_t scale = ctl.TempoScale.load(kRelaxed);
    const std::int64_t division = ctl.Division.load(kRelaxed);
    std::int64_t budget = std::max<std::int64_t>(ctl.NowCarry.load(kRelaxed), 0);
    if (scale > 0)
        budget += 1000 * division * scale;
    if (const TMidiStream* events = ctl.Events) {
        for (std::int32_t index = events->PlayIndex.load(kRelaxed);; ++index) {
            const TMidiEventRec* event = events->EventAt(index);
            if (!event)
                break;
            const std::int64_t at = std::int64_t(event->Time) * 10;
            if (at > now) {
                if (tempo <= 0 || at - now > budget / tempo)
                    break; // not reached in this period
                budget -= (at - now) * tempo;
                now = at;
            }
            if (event->Status == ME_TEMPO)
                tempo = event->Value;
        }
    }
    if (tempo > 0) {
        now += budget / tempo;
        budget %= tempo;
    } else {
        budget = 0;
    }
    now = Clamp32(now);
    ctl.Now.store(static_cast<std::int32_t>(now), kRelaxed);
    ctl.NowCarry.store(static_cast<std::int32_t>(budget), kRelaxed);
    return now;
}

// A tempo or time signature the song has reached, applied at once: the
// next period runs with it, whenever the player hears of it.
void ApplyTempo(TMidiControl& ctl, const TMidiEventRec& event) {
    const std::int32_t division = ctl.Division.load(kRelaxed);
    ctl.UsPerQuarter.store(event.Value, kRelaxed);
    ctl.UsPerTick.store(division != 0 ? event.Value / division : 0, kRelaxed);
}

void ApplyTimeSig(TMidiControl& ctl, const TMidiEventRec& event) {
    ctl.Numerator.store(event.Data1, kRelaxed);
    ctl.Denominator.store(event.Data2, kRelaxed);
    ctl.TimeSigTime.store(event.Time, kRelaxed);
    // The beat at the signature's first tick counts as sounded.
    ctl.BeatCount.store(1, kRelaxed);
}

// The end of a metronome click, and at most one new beat.
void Metronome(TMidiControl& ctl, HMIDIOUT out, WPARAM epochBits, std::int64_t now) {
    const DWORD drum = ctl.DrumChannel.load(kRelaxed);
    if (now > ctl.BeatOffTime.load(kRelaxed)) {
        if (ctl.Metronome.load(kRelaxed)) {
            const bool first = IsFirstBeatOfBar(ctl.BeatCount.load(kRelaxed),
                                                ctl.Numerator.load(kRelaxed));
            const DWORD note = first ? ctl.MetroNote.load(kRelaxed) : ctl.MetroNote2.load(kRelaxed);
            Write(out, ShortMessage(0x80 + drum, note, 0));
        }
        Post(ctl.Wnd, MPM_BEATOFF, epochBits, 0);
    }

    const std::int64_t denominator = ctl.Denominator.load(kRelaxed);
    if (denominator == 0)
        return;
    const std::int64_t division = ctl.Division.load(kRelaxed);
    const std::int64_t beatLen = division * 4 / denominator;
    const std::int64_t beatCount = ctl.BeatCount.load(kRelaxed);
    if ((beatLen * beatCount + ctl.TimeSigTime.load(kRelaxed)) * 10 >= now)
        return;
    const std::int64_t usPerTick = ctl.UsPerTick.load(kRelaxed);
    const std::int64_t clickTicks = usPerTick == 0 ? 0 : division * 500 / usPerTick;
    ctl.BeatOffTime.store(Clamp32(now + clickTicks * 10), kRelaxed);
    const std::int64_t count = Clamp32(beatCount + 1);
    ctl.BeatCount.store(static_cast<std::int32_t>(count), kRelaxed);
    const std::int64_t index = ModOrZero(count - 1, ctl.Numerator.load(kRelaxed));
    if (ctl.Metronome.load(kRelaxed)) {
        if (index == 0)
            Write(out, ShortMessage(0x90 + drum, ctl.MetroNote.load(kRelaxed),
                                    ctl.MetroVol.load(kRelaxed)));
        else
            Write(out, ShortMessage(0x90 + drum, ctl.MetroNote2.load(kRelaxed),
                                    ctl.MetroVol2.load(kRelaxed)));
    }
    Post(ctl.Wnd, MPM_BEAT, epochBits | static_cast<std::uint32_t>(index), 0);
}

// Every event that is due, in list order; then the song's end.
void PlayDueEvents(TMidiControl& ctl, HMIDIOUT out, WPARAM epochBits, std::int64_t now) {
    TMidiStream* events = ctl.Events;
    std::int32_t index = events ? events->PlayIndex.load(kRelaxed) : 0;
    for (;;) {
        const TMidiEventRec* event = events ? events->EventAt(index) : nullptr;
        if (!event) {
            Post(ctl.Wnd, MPM_SONGEND, epochBits, 0);
            break;
        }
        if (std::int64_t(event->Time) * 10 > now)
            break;
        const auto param = reinterpret_cast<LPARAM>(event);
        const std::uint8_t status = event->Status;
        if (status >= 0x80 && status <= 0xEF) {
            SendChannelMessage(ctl, out, epochBits,
                               ShortMessage(status, event->Data1, event->Data2));
        } else {
            switch (status) {
            case ME_LYRIC: Post(ctl.Wnd, MPM_SYBIL, epochBits, param); break;
            case ME_MARKER: Post(ctl.Wnd, MPM_MARKER, epochBits, param); break;
            case ME_TEMPO:
                ApplyTempo(ctl, *event);
                Post(ctl.Wnd, MPM_TEMPO, epochBits, param);
                break;
            case ME_TIMESIG:
                ApplyTimeSig(ctl, *event);
                Post(ctl.Wnd, MPM_TIMESIG, epochBits, param);
                break;
            case ME_KEYSIG: Post(ctl.Wnd, MPM_KEYSIG, epochBits, param); break;
            case 0xF0:
            case 0xF7: Post(ctl.Wnd, MPM_SYSEX, epochBits, param); break;
            default: break;
            }
        }
        ++index;
    }
    if (events)
        events->PlayIndex.store(index, kRelaxed);
}

} // namespace
} // namespace tcr

using namespace tcr;

extern "C" void SecEvent(UINT, UINT, DWORD_PTR User, DWORD_PTR, DWORD_PTR) {
    Post(static_cast<HWND>(User), WM_NULL, 0, 0);
}

extern "C" void TimerEvent(UINT, UINT, DWORD_PTR User, DWORD_PTR, DWORD_PTR) {
    auto* ctl = reinterpret_cast<TMidiControl*>(User);
    if (!ctl)
        return;
    const HMIDIOUT out = ctl->Out.load(kRelaxed);
    if (out == 0)
        return;
    const std::int32_t delay = ctl->StartDelay.load(kRelaxed);
    if (delay > 0) {
        ctl->StartDelay.store(delay - 1, kRelaxed);
        return;
    }
    const WPARAM epochBits = MpmWParam(ctl->SongEpoch.load(kRelaxed), 0);
    const std::int64_t now = AdvancePosition(*ctl);
    Metronome(*ctl, out, epochBits, now);
    PlayDueEvents(*ctl, out, epochBits, now);
}

extern "C" bool CircbufPutEvent(TCircbufRec* Buffer, const void* Event) {
    if (!Buffer || !Event)
        return false;
    if (Buffer->Count >= Buffer->Capacity)
        return false;
    ++Buffer->Count;
    std::memcpy(Buffer->WritePosition, Event, sizeof(TMidiEventRec));
    auto* next = static_cast<unsigned char*>(Buffer->WritePosition) + sizeof(TMidiEventRec);
    Buffer->WritePosition = next == Buffer->BufferEnd ? Buffer->BufferStart : next;
    return true;
}

extern "C" void midiHandler(HMIDIIN, UINT Msg, DWORD_PTR Instance, DWORD_PTR Param1, DWORD_PTR) {
    if (Msg != MIM_DATA)
        return;
    if (Param1 == kActiveSensing || Param1 == kTimingClock)
        return;
    const auto* ctl = reinterpret_cast<const TMidiControl*>(Instance);
    if (!ctl)
        return;
    const HMIDIOUT out = ctl->Out.load(kRelaxed);
    if (out == 0)
        return;
    if (ctl->InputNotify.load(kRelaxed))
        Post(ctl->Wnd, MPM_INPUT, Param1, 0);
    auto msg = static_cast<DWORD>(Param1);
    if (ctl->EnableDrumMap.load(kRelaxed)) {
        const DWORD status = msg & 0xFF;
        const DWORD drum = ctl->DrumChannel.load(kRelaxed);
        if (status == 0x90 + drum || status == 0x80 + drum) {
            const DWORD note = (msg >> 8) & 0x7F;
            msg = (msg & ~DWORD(0xFF00)) | (DWORD(ctl->DrumMap[note].load(kRelaxed)) << 8);
        }
    }
    Write(out, msg);
}

extern "C" void MidiHookSetServices(const TMidiHookCalls* Calls) {
    g_post.store(Calls ? Calls->PostMessage : nullptr, kRelaxed);
    g_shortMsg.store(Calls ? Calls->ShortMsg : nullptr, kRelaxed);
}
