// MIDI output and input devices, in the shape of the Windows multimedia
// calls.
//
// Output devices: -1 is the MIDI mapper, the default output, which plays on
// the built-in synthesizer; 0 is the built-in synthesizer itself (FluidSynth
// with a General MIDI soundfont, see Synth.h); 1 onward are the writable
// ports of the ALSA sequencer (without our own and the system ports), ordered
// by client and port number. Input devices: 0 onward are the readable ports
// of the ALSA sequencer, in the same order. A machine without a sequencer
// (no /dev/snd/seq) has 1 output (the synthesizer) and 0 inputs.
//
// Every call may be made from any thread. midiOutShortMsg and
// midiOutLongMsg may run on several threads at once on one handle;
// midiOutClose waits for a send in flight and afterwards the handle is
// refused (MMSYSERR_INVALHANDLE), so no thread ever writes to a closed
// device. Data bytes of short messages are masked to 7 bits.
//
// The lists are made from a table of device kinds (platform/midi/
// DeviceImpl.h), each with its own list and open functions: the built-in
// synthesizer, then the sequencer. For tests, UseTestMidiDevices makes the
// test devices the only kind: a recording output, a refusing output and an
// injecting input (see the end of this header); nothing then touches the
// sound system or the sequencer.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/WinTypes.h"
#include "platform/timer/Timer.h" // MMSYSERR_INVALPARAM, shared with the timers

namespace tcr {

// ---------------------------------------------------------------------------
// Result codes. 0 is success; midiOutGetErrorText gives the English text.
inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
inline constexpr MMRESULT MMSYSERR_BADERRNUM = 9;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
// MMSYSERR_INVALPARAM = 11 (platform/timer/Timer.h)
inline constexpr MMRESULT MMSYSERR_HANDLEBUSY = 12;
inline constexpr MMRESULT MIDIERR_UNPREPARED = 64;
inline constexpr MMRESULT MIDIERR_STILLPLAYING = 65;
inline constexpr MMRESULT MIDIERR_NOMAP = 66;
inline constexpr MMRESULT MIDIERR_NOTREADY = 67;
inline constexpr MMRESULT MIDIERR_NODEVICE = 68;
inline constexpr MMRESULT MIDIERR_INVALIDSETUP = 69;
inline constexpr MMRESULT MIDIERR_BADOPENMODE = 70;
// Our own: why the built-in synthesizer or the sequencer did not open.
inline constexpr MMRESULT MIDIERR_NOSYNTH = 95;
inline constexpr MMRESULT MIDIERR_NOSOUNDFONT = 96;
inline constexpr MMRESULT MIDIERR_NOAUDIO = 97;
inline constexpr MMRESULT MIDIERR_NOSEQUENCER = 98;

// ---------------------------------------------------------------------------
// Device numbers and open flags.
inline constexpr UINT MIDI_MAPPER = 0xFFFFFFFFu; // device -1

inline constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
inline constexpr DWORD CALLBACK_NULL = 0x00000000;
inline constexpr DWORD CALLBACK_WINDOW = 0x00010000;  // callback is an HWND
inline constexpr DWORD CALLBACK_FUNCTION = 0x00030000; // callback is a MIDICALLBACK

// Notifications. Output, window callback: posted to the window with
// wParam = the device handle, lParam = 0 (open, close) or the MIDIHDR*
// (done). Output and input, function callback: called with the same
// numbers; for input on the device's own thread.
inline constexpr UINT MM_MIM_OPEN = 0x3C1;
inline constexpr UINT MM_MIM_CLOSE = 0x3C2;
inline constexpr UINT MM_MIM_DATA = 0x3C3;
inline constexpr UINT MM_MIM_LONGDATA = 0x3C4;
inline constexpr UINT MM_MIM_ERROR = 0x3C5;
inline constexpr UINT MM_MIM_LONGERROR = 0x3C6;
inline constexpr UINT MM_MOM_OPEN = 0x3C7;
inline constexpr UINT MM_MOM_CLOSE = 0x3C8;
inline constexpr UINT MM_MOM_DONE = 0x3C9;
inline constexpr UINT MIM_OPEN = MM_MIM_OPEN;
inline constexpr UINT MIM_CLOSE = MM_MIM_CLOSE;
inline constexpr UINT MIM_DATA = MM_MIM_DATA; // param1: packed short message, param2: ms since midiInStart
inline constexpr UINT MIM_LONGDATA = MM_MIM_LONGDATA;
inline constexpr UINT MIM_ERROR = MM_MIM_ERROR;
inline constexpr UINT MIM_LONGERROR = MM_MIM_LONGERROR;
inline constexpr UINT MOM_OPEN = MM_MOM_OPEN;
inline constexpr UINT MOM_CLOSE = MM_MOM_CLOSE;
inline constexpr UINT MOM_DONE = MM_MOM_DONE; // param1: the MIDIHDR*

// A function callback: the handle (HMIDIOUT or HMIDIIN), the message, the
// instance value given to the open, and two parameters.
using MIDICALLBACK = void (*)(std::uintptr_t handle, UINT msg, DWORD_PTR instance,
                              DWORD_PTR param1, DWORD_PTR param2);

// ---------------------------------------------------------------------------
// Capabilities.
inline constexpr std::size_t MAXPNAMELEN = 32;

// Technologies.
inline constexpr WORD MOD_MIDIPORT = 1;
inline constexpr WORD MOD_SYNTH = 2;
inline constexpr WORD MOD_SWSYNTH = 7;
inline constexpr WORD MOD_MAPPER = 5;
// Support flags.
inline constexpr DWORD MIDICAPS_VOLUME = 0x0001;
inline constexpr DWORD MIDICAPS_STREAM = 0x0008;

struct MIDIOUTCAPS {
    char szPname[MAXPNAMELEN]; // product name, zero-terminated
    WORD wMid;                 // manufacturer
    WORD wPid;                 // product
    DWORD vDriverVersion;      // major in the high byte, minor in the low byte
    WORD wTechnology;          // MOD_...
    WORD wVoices;
    WORD wNotes;
    WORD wChannelMask;         // bit n: channel n
    DWORD dwSupport;           // MIDICAPS_...
};

struct MIDIINCAPS {
    char szPname[MAXPNAMELEN];
    WORD wMid;
    WORD wPid;
    DWORD vDriverVersion;
    DWORD dwSupport;
};

// A long message: any MIDI byte stream (system exclusive or several channel
// messages in a row, with or without running status).
struct MIDIHDR {
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;        // MHDR_...
    MIDIHDR* lpNext;
    DWORD_PTR reserved;
    DWORD dwOffset;
    DWORD_PTR dwReserved[8];
};
inline constexpr DWORD MHDR_DONE = 0x00000001;
inline constexpr DWORD MHDR_PREPARED = 0x00000002;
inline constexpr DWORD MHDR_INQUEUE = 0x00000004;

// ---------------------------------------------------------------------------
// Output.
UINT midiOutGetNumDevs();
// Fills caps (cbCaps bytes of it at most) for a device number or the mapper.
MMRESULT midiOutGetDevCaps(UINT deviceId, MIDIOUTCAPS* caps, UINT cbCaps);
// The English text of a result code, cut to cchText - 1 characters. An
// unknown code gives MMSYSERR_BADERRNUM and the text "Specified error
// number is out of range".
MMRESULT midiOutGetErrorText(MMRESULT code, char* text, UINT cchText);
// callback/flags: CALLBACK_NULL, CALLBACK_WINDOW (callback is an HWND) or
// CALLBACK_FUNCTION (callback is a MIDICALLBACK cast to DWORD_PTR).
MMRESULT midiOutOpen(HMIDIOUT* out, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags);
// Silences every note on every channel (also releases the sustain pedal)
// and returns every queued long message as done.
MMRESULT midiOutReset(HMIDIOUT out);
// Refuses (MIDIERR_STILLPLAYING) while a long message is still queued.
MMRESULT midiOutClose(HMIDIOUT out);
// status in the low byte, then the two data bytes. Any thread.
MMRESULT midiOutShortMsg(HMIDIOUT out, DWORD msg);
MMRESULT midiOutPrepareHeader(HMIDIOUT out, MIDIHDR* hdr, UINT cbHdr);
MMRESULT midiOutUnprepareHeader(HMIDIOUT out, MIDIHDR* hdr, UINT cbHdr);
// Plays the prepared header's bytes; the header comes back (MHDR_DONE set,
// MOM_DONE to the callback) once the device has finished with it.
MMRESULT midiOutLongMsg(HMIDIOUT out, MIDIHDR* hdr, UINT cbHdr);

// ---------------------------------------------------------------------------
// Input.
UINT midiInGetNumDevs();
MMRESULT midiInGetDevCaps(UINT deviceId, MIDIINCAPS* caps, UINT cbCaps);
MMRESULT midiInGetErrorText(MMRESULT code, char* text, UINT cchText);
// CALLBACK_FUNCTION only (or CALLBACK_NULL): the callback runs on the
// device's own thread, MIM_DATA for every short message between
// midiInStart and midiInStop (active sensing and clock included).
MMRESULT midiInOpen(HMIDIIN* in, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                    DWORD flags);
MMRESULT midiInStart(HMIDIIN in);
MMRESULT midiInStop(HMIDIIN in);
MMRESULT midiInReset(HMIDIIN in);
// Waits for a callback in progress; no callback runs after it returns.
MMRESULT midiInClose(HMIDIIN in);

// The text of a code, as a string (the same as midiOutGetErrorText).
std::string MidiErrorText(MMRESULT code);

// ---------------------------------------------------------------------------
// Test devices.
//
// UseTestMidiDevices(true) makes the test devices the only kind in the table
// (until it is called with false; only while no device is open):
//   output -1  "MIDI Mapper", plays on the recording output
//   output  0  "Recording Output": records every message (see below)
//   output  1  "Refusing Output": every open fails with the code of
//              SetRefusingOutputError (MMSYSERR_ALLOCATED by default)
//   input   0  "Test Input": InjectMidiInput feeds it from its own thread
void UseTestMidiDevices(bool on);
bool UsingTestMidiDevices();
// Puts the test devices back as they start: no recorded messages, no
// injected failures, long messages not held, the refusing output's code
// MMSYSERR_ALLOCATED.
void ResetTestMidiDevices();

inline constexpr UINT kRecordingOutputId = 0;
inline constexpr UINT kRefusingOutputId = 1;
inline constexpr UINT kTestInputId = 0;

void SetRefusingOutputError(MMRESULT code);

// One message the recording output received. Short: msg is the word as
// sent (data bytes already masked). Long: bytes holds the buffer.
struct RecordedMidiMessage {
    std::chrono::steady_clock::time_point time;
    std::thread::id thread;
    bool isLong = false;
    DWORD msg = 0;
    std::vector<std::uint8_t> bytes;
    HMIDIOUT handle = 0;
};

// What the recording output has received since the last clear, in order.
// Resets (midiOutReset) are recorded as a long message with no bytes.
std::vector<RecordedMidiMessage> RecordedMidiMessages();
void ClearRecordedMidiMessages();

// Makes the recording output's calls of one kind fail with code until
// cleared (MMSYSERR_NOERROR clears it). For tests of error paths.
// GetDevCaps fails midiOutGetDevCaps of output 0 (not of the mapper).
enum class MidiOutCall { Open, Reset, Close, ShortMsg, Prepare, LongMsg, GetDevCaps };
void FailRecordingOutput(MidiOutCall call, MMRESULT code);

// While set, the recording output keeps long messages queued (not done)
// until ReleaseRecordedLongMessages; otherwise each is done at once.
void HoldRecordedLongMessages(bool hold);
void ReleaseRecordedLongMessages();

// Queues a short message to the test input; its thread hands it to the
// callback (when the input is open and started). Any thread.
void InjectMidiInput(DWORD msg);
// Waits until the test input's thread has handed on everything injected.
void WaitMidiInputIdle();

} // namespace tcr
