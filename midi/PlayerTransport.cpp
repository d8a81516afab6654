// The player's transport: play, pause, stop, rewind and seek with the two
// multimedia timers, the output and input devices, and sending messages.
//
// The position fields of the control record (Now, NowCarry, BeatCount, StartDelay and
// the play index) are written here only after StopTimers has killed the
// timers, and the output handle in the record is cleared before the device
// closes, so a callback that still runs finds no device.
#include "midi/Midiplay.h"

#include <algorithm>

#include "midi/MidiOut.h"
#include "midi/PlayerPlatform.h"

namespace tcr {

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr int LeadInPeriods = 50;   // 500 ms before the first event plays
constexpr std::uint8_t CtlAllNotesOff = 123;
constexpr std::uint8_t CtlSustain = 64;
constexpr std::uint8_t CtlSostenuto = 66;

} // namespace

void TMidiPlayer::Play()
{
    if (!FLoaded)
        return;
    // Sorting a sorted list does nothing, so a resume never sorts; a start
    // after Pause on a stopped player still gets a sorted list.
    Events->Sort();
    if (FPlaying && !FPaused)
        return;
    FPaused = false;
    FPlaying = true;
    try {
        StartTimers();
        if (OnPlayChange)
            OnPlayChange(this, true, false);
    } catch (const std::exception&) {
        Rewind();
        FPlaying = false;
        FPaused = false;
        if (OnPlayChange)
            OnPlayChange(this, false, false);
    }
    if (OnPauseChange)
        OnPauseChange(this, false);
}

void TMidiPlayer::StartTimers()
{
    TimerID = PlayerPlatform::StartPlayTimer(Control.get());
    if (TimerID == 0)
        throw EAbort();
    SecTimerID = PlayerPlatform::StartSecondTimer(SecondWnd);
    if (SecTimerID == 0)
        throw EAbort();
}

void TMidiPlayer::Stop(bool SongEnd)
{
    Rewind();
    if (OnBeatOff)
        OnBeatOff(this);
    FPlaying = false;
    FPaused = false;
    if (OnPlayChange)
        OnPlayChange(this, false, SongEnd);
    if (OnPauseChange)
        OnPauseChange(this, false);
}

void TMidiPlayer::Pause()
{
    if (FPaused) {
        Play();
    } else {
        if (OnBeatOff)
            OnBeatOff(this);
        StopTimers();
        FPaused = true;
    }
    if (OnPauseChange)
        OnPauseChange(this, FPaused);
}

void TMidiPlayer::Rewind()
{
    StopTimers();
    NewSongEpoch();
    Control->StartDelay.store(LeadInPeriods, relaxed);
    Control->Now.store(0, relaxed);
    Control->NowCarry.store(0, relaxed);
    Control->BeatCount.store(0, relaxed);
    Events->PlayIndex.store(0, relaxed);
    FCurrentBar = 0;
    FCurrentTime = 0;
}

void TMidiPlayer::StopTimers()
{
    if (!FPlaying)
        return;
    if (TimerID != 0) {
        if (!PlayerPlatform::KillTimer(TimerID))
            throw EAbort("Unable to stop timer 1");
        TimerID = 0;
    }
    if (SecTimerID != 0) {
        if (!PlayerPlatform::KillTimer(SecTimerID))
            throw EAbort("Unable to stop timer 2");
        SecTimerID = 0;
    }
    NotesOffSweep();
}

void TMidiPlayer::SendDirect(std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2)
{
    const HMIDIOUT out = Control->Out.load(relaxed);
    if (out != 0)
        PlayerPlatform::ShortMsg(out, DWORD(Status) | (DWORD(Data1) << 8) | (DWORD(Data2) << 16));
}

void TMidiPlayer::NotesOffSweep()
{
    if (Control->Out.load(relaxed) == 0)
        return;
    for (int ch = 0; ch < 16; ++ch) {
        const auto status = std::uint8_t(0xB0 + ch);
        SendDirect(status, CtlAllNotesOff, 0);
        SendDirect(status, CtlSustain, 0);
        SendDirect(status, CtlSostenuto, 0);
    }
}

void TMidiPlayer::SetCurrentTime(int Value)
{
    SetPosition(Value, true);
}

void TMidiPlayer::SetCurrentBar(int Value)
{
    SetPosition(Value, false);
}

void TMidiPlayer::SetPosition(int Value, bool ByTime)
{
    if (!FLoaded)
        return;
    StopTimers();
    // The play index below must hold in the order the song plays in.
    Events->Sort();
    NewSongEpoch();
    const std::int32_t target = ByTime
        ? MicrosecondsToTicks64(std::int64_t(Value) * 1000000)
        : BarsToTicks(Value);

    // The last tempo, time and key signature at or before the target.
    const TMidiEventRec* last[3] = {nullptr, nullptr, nullptr};
    const std::uint8_t kinds[3] = {ME_TEMPO, ME_TIMESIG, ME_KEYSIG};
    bool passed[3] = {false, false, false};
    for (int i = 0; i < Events->Count; ++i) {
        const TMidiEventRec* rec = Events->EventAt(i);
        for (int k = 0; k < 3; ++k) {
            if (rec->Status != kinds[k] || passed[k])
                continue;
            if (rec->Time <= target)
                last[k] = rec;
            else
                passed[k] = true;
        }
    }
    if (last[0] != nullptr)
        ApplyTempo(*last[0]);
    if (last[1] != nullptr)
        ApplyTimeSig(*last[1]);
    if (last[2] != nullptr)
        ApplyKeySig(*last[2]);

    // Beats in the timer's own beat length, so the clicks go on in step
    // whatever the denominator.
    const std::int64_t denominator = Control->Denominator.load(relaxed);
    const std::int64_t beatLen =
        denominator != 0 ? (std::int64_t(Control->Division.load(relaxed)) * 4) / denominator : 0;
    const std::int64_t span = std::int64_t(target) - Control->TimeSigTime.load(relaxed);
    Control->BeatCount.store(beatLen > 0 ? ClampToInt32(span / beatLen) : 0, relaxed);
    Control->Now.store(ClampToInt32(std::int64_t(target) * 10), relaxed);
    Control->NowCarry.store(0, relaxed);
    FCurrentBar = TicksToBars(target);
    Events->PlayIndex.store(Events->IndexBefore(target), relaxed);

    if (FPlaying && !FPaused) {
        FPaused = true;
        Play();
    }
}

bool TMidiPlayer::OpenOutput(int DeviceID)
{
    StopTimers();
    Control->Out.store(0, relaxed);
    try {
        Output->Close();
        Output->SetDeviceID(DeviceID);
    } catch (...) {
        // The timers are stopped: the player is stopped at its position, as
        // when the new device does not open, before the error goes on.
        FPlaying = false;
        FPaused = false;
        throw;
    }
    Output->Open();
    bool ok = false;
    if (Output->LastError == 0) {
        Control->Out.store(Output->Handle, relaxed);
        ok = true;
    } else {
        Control->Out.store(0, relaxed);
    }
    if (ok && FPlaying && !FPaused) {
        FPaused = true;
        Play();
    } else {
        FPlaying = false;
        FPaused = false;
    }
    return ok;
}

void TMidiPlayer::CloseOutput()
{
    if (Control->Out.load(relaxed) != 0) {
        Control->Out.store(0, relaxed);
        Output->Close();
    }
}

bool TMidiPlayer::OpenInput(int DeviceID)
{
    if (Control->In != 0)
        CloseInput();
    const bool ok = PlayerPlatform::OpenInput(Control->In, DeviceID, Control.get());
    if (ok)
        PlayerPlatform::StartInput(Control->In);
    return ok;
}

void TMidiPlayer::CloseInput()
{
    if (Control->In != 0) {
        PlayerPlatform::CloseInput(Control->In);
        Control->In = 0;
    }
}

void TMidiPlayer::SendLong(const void* Data, std::uint32_t Length)
{
    if (Control->Out.load(relaxed) != 0)
        Output->SendLongMsg(Data, Length);
}

void TMidiPlayer::SendShort(std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2)
{
    if (Control->Out.load(relaxed) != 0)
        Output->SendShortMsg(Status, Data1, Data2);
}

} // namespace tcr
