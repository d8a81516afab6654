// The messages that midihook posts to the player's windows, and how the
// player applies a tempo, a time signature and a key signature and replaces
// or suppresses the song's own reset messages.
#include "midi/Midiplay.h"

#include <cstring>

#include "platform/core/MessageBox.h"
#include "platform/core/StringList.h"

namespace tcr {

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

const std::uint8_t GMSystemOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
const std::uint8_t GSReset[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
const std::uint8_t XGSystemOn[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
constexpr std::size_t MaxMarkerLength = 255;
} // namespace

// Whatever a handler raises is shown by the standard report and stops a
// playing song; it never leaves the window procedure.
void TMidiPlayer::ReportAndStop(const std::exception& E)
{
    ShowException(E);
    if (!FPlaying)
        return;
    try {
        Stop(false);
    } catch (const std::exception& again) {
        ShowException(again);
    }
}

void TMidiPlayer::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam)
{
    try {
        HandleMessage(Msg, wParam, lParam);
    } catch (const std::exception& e) {
        ReportAndStop(e);
    }
}

void TMidiPlayer::HandleMessage(UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (Msg == MPM_INPUT) {
        if (FOnInput)
            FOnInput(this, static_cast<std::int32_t>(wParam));
        return;
    }
    if (!FPlaying || !FLoaded)
        return;
    // Posted before the song was cleared, rewound or moved: its event
    // pointer may point into a list that has been rebuilt since.
    if (!IsCurrentEpoch(wParam))
        return;
    const std::uint32_t value = MpmValue(wParam);
    const auto* event = reinterpret_cast<const TMidiEventRec*>(lParam);
    switch (Msg) {
    case MPM_PROGCHANGE:
        if (OnProgChange)
            OnProgChange(this, std::uint8_t(value), std::uint8_t(lParam));
        break;
    case MPM_TEMPO:
        // The timer has applied it already: only the display follows.
        ReportTempo(event->Value);
        break;
    case MPM_BEATOFF:
        if (OnBeatOff)
            OnBeatOff(this);
        break;
    case MPM_BEAT: {
        const auto beat = static_cast<std::int32_t>(value);
        if (OnBeat)
            OnBeat(this, beat);
        if (beat == 0)
            ++FCurrentBar;
        break;
    }
    case MPM_CHANVOL:
        if (OnChanVol)
            OnChanVol(this, std::uint8_t(value), std::uint8_t(lParam));
        break;
    case MPM_MARKER:
        if (OnMarker && event->Data2 < Markers->Count()) {
            std::string text = Markers->Strings(event->Data2);
            if (text.size() > MaxMarkerLength)
                text.resize(MaxMarkerLength);
            OnMarker(this, text);
        }
        break;
    case MPM_SYBIL:
        if (OnSybil)
            OnSybil(this, event->Data2, event->Data1);
        break;
    case MPM_TIMESIG:
        // Applied by the timer already (with the beat count), as above.
        ReportTimeSig(event->Data1, event->Data2);
        break;
    case MPM_KEYSIG:
        ApplyKeySig(*event);
        break;
    case MPM_SYSEX:
        HandleSysEx(*event);
        break;
    case MPM_SONGEND:
        Stop(true);
        break;
    default:
        break;
    }
}

void TMidiPlayer::HandleSysEx(const TMidiEventRec& Event)
{
    if (IsGMReset(Event)) {
        if (!FMuteGMReset)
            SendGMReset();
        return;
    }
    if (IsGSReset(Event)) {
        if (!FMuteGSReset)
            SendGSReset();
        return;
    }
    if (IsXGReset(Event)) {
        if (!FMuteXGReset)
            SendXGReset();
        return;
    }
    if (Event.Data2 >= SysExList.size())
        return;
    // The event records the length in 8 bits; the stored message has its
    // full length, which is sent when it agrees with the record. A recorded
    // 0 is an empty message, or one of 256, 512, ... bytes that goes whole.
    const std::vector<std::uint8_t>& message = SysExList[Event.Data2];
    if (!message.empty() && (message.size() & 0xFF) == Event.Data1)
        SendLong(message.data(), static_cast<std::uint32_t>(message.size()));
}

void TMidiPlayer::SecWndProc(UINT, WPARAM, LPARAM)
{
    try {
        if (!FPlaying)
            return;
        // A tempo or time signature whose message was lost (a full queue)
        // is applied all the same; the display catches up here.
        if (const std::int32_t tempo = Control->UsPerQuarter.load(relaxed); tempo != FReportedTempo)
            ReportTempo(tempo);
        const std::int32_t numerator = Control->Numerator.load(relaxed);
        const std::int32_t denominator = Control->Denominator.load(relaxed);
        if (numerator != FReportedNumerator || denominator != FReportedDenominator)
            ReportTimeSig(numerator, denominator);
        const std::int32_t ticks = Control->Now.load(relaxed) / 10;
        FCurrentTime = static_cast<int>(TicksToMicroseconds64(ticks) / 1000000);
        if (OnSecond)
            OnSecond(this);
    } catch (const std::exception& e) {
        ReportAndStop(e);
    }
}

// Applied by the player while the timers are stopped (the reader's defaults,
// a seek); while playing the timer applies what the song reaches.
void TMidiPlayer::ApplyTempo(const TMidiEventRec& Event)
{
    const std::int32_t division = Control->Division.load(relaxed);
    Control->UsPerQuarter.store(Event.Value, relaxed);
    Control->UsPerTick.store(division != 0 ? Event.Value / division : 0, relaxed);
    ReportTempo(Event.Value);
}

void TMidiPlayer::ApplyTimeSig(const TMidiEventRec& Event)
{
    Control->Numerator.store(Event.Data1, relaxed);
    Control->Denominator.store(Event.Data2, relaxed);
    Control->TimeSigTime.store(Event.Time, relaxed);
    ReportTimeSig(Event.Data1, Event.Data2);
}

void TMidiPlayer::ReportTempo(std::int32_t UsPerQuarter)
{
    // A tempo of 0 gives 0 beats per minute rather than a division by zero.
    FTempo = UsPerQuarter != 0 ? 60000000.0f / static_cast<float>(UsPerQuarter) : 0.0f;
    FReportedTempo = UsPerQuarter;
    if (OnTempoChange)
        OnTempoChange(this, FTempo);
}

void TMidiPlayer::ReportTimeSig(int Numerator, int Denominator)
{
    FReportedNumerator = Numerator;
    FReportedDenominator = Denominator;
    if (OnTimeChange)
        OnTimeChange(this, Numerator, Denominator);
}

void TMidiPlayer::ApplyKeySig(const TMidiEventRec& Event)
{
    if (OnKeyChange)
        OnKeyChange(this, static_cast<std::int8_t>(Event.Data1), Event.Data2 == 1);
}

// The stored message at Data2, compared with a reference from position 1 to
// the recorded length - 2 (the closing F7 is never compared). SkipDevice
// leaves out position 2, the device number.
bool TMidiPlayer::IsStandardReset(const TMidiEventRec& Event, const std::uint8_t* Ref,
                                  int RefLen, bool SkipDevice) const
{
    if (Event.Data2 >= SysExList.size())
        return false;
    const std::vector<std::uint8_t>& s = SysExList[Event.Data2];
    if (s.size() > std::size_t(RefLen) || s.size() < 2 || s[1] != Ref[1])
        return false;
    const int last = std::min<int>(Event.Data1, int(s.size())) - 2;
    for (int p = 1; p <= last; ++p) {
        if (SkipDevice && p == 2)
            continue;
        if (s[p] != Ref[p])
            return false;
    }
    return true;
}

bool TMidiPlayer::IsGMReset(const TMidiEventRec& Event) const
{
    return IsStandardReset(Event, GMSystemOn, sizeof GMSystemOn, false);
}

bool TMidiPlayer::IsGSReset(const TMidiEventRec& Event) const
{
    return IsStandardReset(Event, GSReset, sizeof GSReset, true);
}

bool TMidiPlayer::IsXGReset(const TMidiEventRec& Event) const
{
    return IsStandardReset(Event, XGSystemOn, sizeof XGSystemOn, true);
}

// --- The standard resets, the same bytes the recognisers compare with ------

void TMidiPlayer::SendGMReset()
{
    SendLong(GMSystemOn, sizeof GMSystemOn);
    if (OnReset)
        OnReset(this, mmGM);
}

void TMidiPlayer::SendGSReset()
{
    SendLong(GSReset, sizeof GSReset);
    if (OnReset)
        OnReset(this, mmGS);
}

void TMidiPlayer::SendXGReset()
{
    SendLong(XGSystemOn, sizeof XGSystemOn);
    if (OnReset)
        OnReset(this, mmXG);
}

} // namespace tcr
