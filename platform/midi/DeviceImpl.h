// Inside the MIDI device layer: what each kind of device provides to the
// handle table of MidiDevices.cpp. Not for use outside platform/midi.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/MidiDevices.h"

namespace tcr::mididev {

// The handle table's side of an open output, for devices that finish long
// messages later (the recording output while it holds them).
class OutSink {
public:
    virtual void LongDone(MIDIHDR* hdr) = 0;

protected:
    ~OutSink() = default;
};

class OutDevice {
public:
    virtual ~OutDevice() = default;
    // Called with the data bytes already masked to 7 bits; may run on
    // several threads at once.
    virtual MMRESULT ShortMsg(DWORD msg) = 0;
    // A byte stream; true in done when the device has finished with the
    // header (otherwise it calls OutSink::LongDone later, or at Reset).
    virtual MMRESULT LongMsg(MIDIHDR* hdr, bool& done) = 0;
    virtual MMRESULT Reset() = 0;
    // The last call before destruction; no send runs during or after it.
    virtual MMRESULT Close() { return MMSYSERR_NOERROR; }
    // For a device that refuses its prepare.
    virtual MMRESULT Prepare() { return MMSYSERR_NOERROR; }
};

// The handle table's side of an open input: called on the device's thread.
class InSink {
public:
    virtual void Data(DWORD msg) = 0;

protected:
    ~InSink() = default;
};

class InDevice {
public:
    // Destruction stops the device's thread: no Data call after it.
    virtual ~InDevice() = default;
};

// One device as its kind lists it: the name it shows, the kind's own
// address of it, and the rest of its capability record.
struct DeviceInfo {
    std::string name;
    int client = 0; // the address within the kind (the sequencer's client
    int port = 0;   // and port; the test devices' number)
    WORD technology = MOD_MIDIPORT;
    WORD voices = 0;
    WORD notes = 0;
    DWORD support = 0;
};

// A kind of MIDI device, one entry of the table that makes the device lists
// (as an audio library's table of drivers): how it lists its devices and
// how it opens one. The handle table knows nothing else about any kind.
struct DeviceKind {
    const char* name;
    // Append the kind's outputs and inputs in the order they are numbered;
    // nullptr for a kind without devices of that direction.
    void (*listOutputs)(std::vector<DeviceInfo>& devices);
    void (*listInputs)(std::vector<DeviceInfo>& devices);
    // Open one of the kind's devices (a kind that lists devices of a
    // direction opens them); nullptr and error set when it does not open.
    // handle is the handle the output will have once open.
    std::unique_ptr<OutDevice> (*openOutput)(const DeviceInfo& device, OutSink& sink,
                                             HMIDIOUT handle, MMRESULT& error);
    std::unique_ptr<InDevice> (*openInput)(const DeviceInfo& device, InSink& sink,
                                           MMRESULT& error);
    // A capability query that the device may refuse; nullptr when it never does.
    MMRESULT (*checkCaps)(const DeviceInfo& device);
};

// The built-in synthesizer (Synth.cpp), the ALSA sequencer's ports
// (AlsaSeq.cpp; without a sequencer it lists nothing and its opens fail with
// MIDIERR_NOSEQUENCER) and the test devices (TestDevices.cpp).
extern const DeviceKind kSynthKind;
extern const DeviceKind kSequencerKind;
extern const DeviceKind kTestKind;

// Replaces the table of kinds whose devices make the lists, in order (only
// while no device is open); the first output listed is also what the mapper
// (device -1) opens. An empty table puts back the standard one: the
// synthesizer, then the sequencer.
void UseDeviceKinds(std::vector<const DeviceKind*> kinds);

// alsa-lib prints its errors (a missing sound card, say) to standard error;
// we report them through our result codes instead.
void QuietAlsaErrors();

// Splits a MIDI byte stream into messages: each channel or system common
// message (running status resolved) goes to onShort as a packed word, each
// complete system exclusive message (F0 ... F7, both included) to onSysEx.
// Stray data bytes and unfinished messages are skipped.
template <class Short, class SysEx>
void SplitMidiBytes(const std::uint8_t* data, std::size_t length, Short onShort, SysEx onSysEx)
{
    std::uint8_t running = 0;
    std::size_t i = 0;
    auto dataLength = [](std::uint8_t status) -> int {
        switch (status & 0xF0) {
        case 0xC0:
        case 0xD0:
            return 1;
        case 0xF0:
            switch (status) {
            case 0xF1:
            case 0xF3:
                return 1;
            case 0xF2:
                return 2;
            default:
                return 0;
            }
        default:
            return 2;
        }
    };
    while (i < length) {
        std::uint8_t b = data[i];
        if (b == 0xF0) {
            std::size_t end = i + 1;
            while (end < length && data[end] != 0xF7 && data[end] < 0x80)
                ++end;
            if (end < length && data[end] == 0xF7) {
                onSysEx(data + i, end + 1 - i);
                i = end + 1;
            } else {
                i = end; // unterminated: skipped up to the next status byte
            }
            running = 0;
            continue;
        }
        if (b >= 0xF8) { // real-time: may sit anywhere, keeps running status
            onShort(static_cast<DWORD>(b));
            ++i;
            continue;
        }
        std::uint8_t status;
        if (b & 0x80) {
            status = b;
            ++i;
            running = status < 0xF0 ? status : 0;
        } else if (running != 0) {
            status = running;
        } else {
            ++i; // stray data byte
            continue;
        }
        const int n = dataLength(status);
        if (i + static_cast<std::size_t>(n) > length)
            break;
        std::size_t bad = 0;
        while (bad < static_cast<std::size_t>(n) && data[i + bad] < 0x80)
            ++bad;
        if (bad < static_cast<std::size_t>(n)) {
            i += bad; // a status byte interrupted the message: start again there
            continue;
        }
        DWORD msg = status;
        if (n > 0)
            msg |= static_cast<DWORD>(data[i]) << 8;
        if (n > 1)
            msg |= static_cast<DWORD>(data[i + 1]) << 16;
        i += static_cast<std::size_t>(n);
        if (status != 0xF7 && status != 0xF4 && status != 0xF5)
            onShort(msg);
    }
}

} // namespace tcr::mididev
