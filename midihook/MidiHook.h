// midihook: the callbacks that play a song on the timer thread and echo MIDI
// input, built as the shared library libmidihook.so.
//
// The system calls these functions itself: TimerEvent every 10 ms and
// SecEvent once a second through the multimedia timers (platform/timer), and
// midiHandler for each short message from the open MIDI input. The library
// never calls into the player; it reads and writes the control record
// (TMidiControl) and the event list, writes channel messages straight to the
// output device, and posts everything else to the player's windows.
//
// Its only two calls out are "post a message" and "write a short message",
// through the table that the program hands over once with
// MidiHookSetServices before it starts a timer or opens an input. Until
// then, and after MidiHookSetServices(nullptr), those calls do nothing.
#pragma once

#include <cstdint>

#include "MidiShared.h"
#include "platform/core/WinTypes.h"

#if defined(MIDIHOOK_BUILD)
#define MIDIHOOK_API __attribute__((visibility("default")))
#else
#define MIDIHOOK_API
#endif

namespace tcr {

// A caller's ring buffer of 12-byte events, filled by CircbufPutEvent. The
// layout is part of the library's interface: fields in this order, pointers
// of native width. CircbufPutEvent neither reads nor writes the reserved
// fields; a reader of the buffer may use them.
struct TCircbufRec {
    std::int32_t Reserved1;
    std::int32_t Reserved2;
    void* BufferStart;         // first 12-byte slot
    void* BufferEnd;           // just past the last slot
    void* WritePosition;       // next slot to write; wraps to BufferStart at BufferEnd
    std::int32_t Reserved3;
    std::uint16_t Reserved4;
    std::uint16_t Capacity;    // number of slots
    std::uint16_t Count;       // slots in use
};

} // namespace tcr

extern "C" {

// Once-a-second timer callback: posts an empty message (WM_NULL) to the
// window whose handle is User.
MIDIHOOK_API void SecEvent(tcr::UINT TimerID, tcr::UINT Msg, tcr::DWORD_PTR User,
                           tcr::DWORD_PTR Reserved1, tcr::DWORD_PTR Reserved2);

// 10 ms timer callback: User is the address of the player's TMidiControl.
// Moves the song position, drives the metronome and the beats, and plays or
// posts every event that has fallen due.
MIDIHOOK_API void TimerEvent(tcr::UINT TimerID, tcr::UINT Msg, tcr::DWORD_PTR User,
                             tcr::DWORD_PTR Reserved1, tcr::DWORD_PTR Reserved2);

// Appends the 12 bytes at Event to the ring buffer. False, changing nothing,
// when the buffer is full.
MIDIHOOK_API bool CircbufPutEvent(tcr::TCircbufRec* Buffer, const void* Event);

// MIDI-input callback: Instance is the address of the player's TMidiControl;
// for a data message (MIM_DATA) Param1 is the packed short message. Echoes
// the message to the output (drum notes through the drum map) and, when the
// player listens for input, posts MPM_INPUT.
MIDIHOOK_API void midiHandler(tcr::HMIDIIN hMidiIn, tcr::UINT Msg, tcr::DWORD_PTR Instance,
                              tcr::DWORD_PTR Param1, tcr::DWORD_PTR Param2);

// Hands the library its two calls out (copied; the table need not outlive
// the call). nullptr makes them do nothing.
MIDIHOOK_API void MidiHookSetServices(const tcr::TMidiHookCalls* Calls);

} // extern "C"
