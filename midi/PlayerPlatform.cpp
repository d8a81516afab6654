// The player's calls into the platform: message windows, the input device,
// direct short messages, the timers with midihook's callbacks.
#include "midi/PlayerPlatform.h"

#include "MidiHook.h"
#include "platform/midi/Messages.h"
#include "platform/midi/MidiDevices.h"
#include "platform/timer/Timer.h"

namespace tcr::PlayerPlatform {

namespace {
// The lead-in counts these periods: 50 of them make the 500 ms before the first event, so a change
// here shifts that delay too.
constexpr UINT PlayPeriodMs = 10;
constexpr UINT PlayResolutionMs = 5;
constexpr UINT SecondPeriodMs = 1000;
constexpr UINT SecondResolutionMs = 50;

// Drops the result, so a message lost to a full queue goes unnoticed here; SecWndProc later
// catches up on tempo and time signature.
void PostForHook(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    PostMessage(wnd, msg, wParam, lParam);
}

MMRESULT ShortMsgForHook(HMIDIOUT out, DWORD msg)
{
    return midiOutShortMsg(out, msg);
}
} // namespace

HWND AllocateWindow(WindowHandler Handler)
{
    return AllocateHWnd(std::move(Handler));
}

void ReleaseWindow(HWND Wnd)
{
    DeallocateHWnd(Wnd);
}

void ShortMsg(HMIDIOUT Out, DWORD Msg)
{
    midiOutShortMsg(Out, Msg);
}

bool OpenInput(HMIDIIN& In, int DeviceID, TMidiControl* Control)
{
    // Opened into a local so that In ends up as either a working handle or 0, the value CloseInput
    // tests for.
    HMIDIIN in = 0;
    const MMRESULT r = midiInOpen(&in, static_cast<UINT>(DeviceID),
                                  reinterpret_cast<DWORD_PTR>(&midiHandler),
                                  reinterpret_cast<DWORD_PTR>(Control), CALLBACK_FUNCTION);
    In = r == MMSYSERR_NOERROR ? in : 0;
    return In != 0;
}

void StartInput(HMIDIIN In)
{
    midiInStart(In);
}

void CloseInput(HMIDIIN In)
{
    midiInStop(In);
    midiInClose(In);
}

UINT StartPlayTimer(TMidiControl* Control)
{
    // The callback gets the bare Control pointer, so the record must outlive the timer.
    return timeSetEvent(PlayPeriodMs, PlayResolutionMs, &TimerEvent,
                        reinterpret_cast<DWORD_PTR>(Control), TIME_PERIODIC);
}

UINT StartSecondTimer(HWND SecondWnd)
{
    // The window handle itself travels as the user value, not a pointer to it.
    return timeSetEvent(SecondPeriodMs, SecondResolutionMs, &SecEvent,
                        static_cast<DWORD_PTR>(SecondWnd), TIME_PERIODIC);
}

bool KillTimer(UINT TimerID)
{
    // On false, StopTimers throws and keeps its timer ID.
    return timeKillEvent(TimerID) == TIMERR_NOERROR;
}

void InstallHookCalls()
{
    const TMidiHookCalls calls{&PostForHook, &ShortMsgForHook};
    MidiHookSetServices(&calls);
}

} // namespace tcr::PlayerPlatform
