// The player's few calls into the platform: its hidden message windows, the
// MIDI input device with midihook's callback, the direct short-message write,
// the multimedia timers with midihook's callbacks, and the one-time hand-over
// of the posting and writing calls to midihook.
#pragma once

#include <functional>

#include "MidiShared.h" // midihook's shared records
#include "platform/core/WinTypes.h"

namespace tcr::PlayerPlatform {

using WindowHandler = std::function<void(UINT Msg, WPARAM wParam, LPARAM lParam)>;

// A hidden window whose messages (posted from any thread) reach Handler on
// the user-interface thread; 0 when none can be made.
HWND AllocateWindow(WindowHandler Handler);
// Messages still queued for the window are dropped.
void ReleaseWindow(HWND Wnd);

// Writes a short message straight to an open output; the result is ignored.
void ShortMsg(HMIDIOUT Out, DWORD Msg);

// Opens input device DeviceID with midiHandler and Control as its instance
// value; true when it opened.
bool OpenInput(HMIDIIN& In, int DeviceID, TMidiControl* Control);
void StartInput(HMIDIIN In);
// Stops and closes; midiHandler has returned for the last time when this
// returns.
void CloseInput(HMIDIIN In);

// The 10 ms timer with TimerEvent and the 1000 ms timer with SecEvent; 0 when
// a timer cannot be created.
UINT StartPlayTimer(TMidiControl* Control);
UINT StartSecondTimer(HWND SecondWnd);
// True when the timer is gone for good.
bool KillTimer(UINT TimerID);

// Gives midihook the platform's message posting and short-message write
// (again at every call, with the same two functions).
void InstallHookCalls();

} // namespace tcr::PlayerPlatform
