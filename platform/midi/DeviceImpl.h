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

// ALSA sequencer ports (AlsaSeq.cpp). Without a sequencer the lists are
// empty and the opens fail with MIDIERR_NOSEQUENCER.
struct SeqPort {
    int client = 0;
    int port = 0;
    std::string name;
};
std::vector<SeqPort> SeqOutputPorts();
// alsa-lib prints its errors (a missing sound card, say) to standard error;
// we report them through our result codes instead.
void QuietAlsaErrors();
std::vector<SeqPort> SeqInputPorts();
std::unique_ptr<OutDevice> OpenSeqOutput(const SeqPort& port, MMRESULT& error);
std::unique_ptr<InDevice> OpenSeqInput(const SeqPort& port, InSink& sink, MMRESULT& error);

// The built-in synthesizer as a device (SynthDevice in Synth.cpp).
std::unique_ptr<OutDevice> OpenSynthOutput(MMRESULT& error);

// Test devices (TestDevices.cpp).
std::unique_ptr<OutDevice> OpenRecordingOutput(OutSink& sink, HMIDIOUT handle, MMRESULT& error);
MMRESULT RefusingOutputError();
MMRESULT RecordingOutputFailure(MidiOutCall call);
std::unique_ptr<InDevice> OpenTestInput(InSink& sink, MMRESULT& error);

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
