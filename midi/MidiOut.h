// TMidiOutput: one MIDI output device (platform/midi/MidiDevices.h).
//
// Selects a device by number (-1 is the mapper) or by name, opens and
// closes it, and sends short and long messages. Every failing device call
// raises EmidioutputError with the device layer's text for its result code,
// except Open, which never raises: success is LastError == 0.
//
// A long message is copied into a header of its own (TMyMidiHdr) that the
// device holds until it hands it back with MM_MOM_DONE through the hidden
// callback window; WndProc then releases it and raises Onmidioutput. The
// caller's buffer may be reused at once.
//
// User-interface thread only (the callback window's messages arrive there).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/Exceptions.h"
#include "platform/core/WinTypes.h"
#include "platform/midi/MidiDevices.h"

namespace tcr {

TCR_DECLARE_EXCEPTION(EmidioutputError, Exception)

// One long message ready for the device: the header and its own copy of the
// bytes. Size 0 allocates nothing.
class TMyMidiHdr {
public:
    explicit TMyMidiHdr(std::uint32_t Size);
    TMyMidiHdr(const TMyMidiHdr&) = delete;
    TMyMidiHdr& operator=(const TMyMidiHdr&) = delete;

    MIDIHDR Hdr{};
    std::unique_ptr<std::uint8_t[]> Data;
};

// What SendEvent sends: a short message (Data null) or Length bytes at Data.
struct TMidiOutEvent {
    std::uint8_t Status = 0;
    std::uint8_t Data1 = 0;
    std::uint8_t Data2 = 0;
    std::uint16_t Length = 0;
    const void* Data = nullptr;
};

enum class TMidiOutputState { Closed, Open };

class TMidiOutput {
public:
    using TNotifyEvent = std::function<void(TMidiOutput* Sender)>;

    TMidiOutput();
    virtual ~TMidiOutput();
    TMidiOutput(const TMidiOutput&) = delete;
    TMidiOutput& operator=(const TMidiOutput&) = delete;

    // Own virtual operations, in this order.
    virtual void Open();
    virtual void Close();
    virtual void SendEvent(const TMidiOutEvent& Event);
    virtual void SendShortMsg(std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2);
    virtual void SendLongMsg(const void* Data, std::uint32_t Length);

    // Property writers. DeviceID and ProductName may change only while closed.
    void SetDeviceID(int Value);
    void SetProductName(const std::string& Value);

    // The text of a result code ("Specified error number is out of range"
    // for a code the device layer does not know).
    std::string GetErrorText(std::uint16_t Code) const;

    // The callback window's handler.
    void WndProc(UINT Msg, WPARAM wParam, LPARAM lParam);

    // Published properties and event.
    const std::string& ProductName() const { return ProductName_; }
    int DeviceID() const { return DeviceID_; }
    TNotifyEvent Onmidioutput;

    // Fields.
    HWND CallbackWnd = 0;
    HMIDIOUT Handle = 0;
    TMidiOutputState State = TMidiOutputState::Closed;
    std::uint16_t LastError = 0;

    // The rest of the selected device's capability record, kept beside
    // ProductName.
    DWORD DriverVersion = 0;
    WORD Technology = 0;
    WORD Voices = 0;
    WORD Notes = 0;
    WORD ChannelMask = 0;
    DWORD Support = 0;

    // Long messages handed to the device and not yet returned.
    std::size_t PendingLongMessages() const { return Headers_.size(); }

private:
    // The instance value of the open: its first word holds its own address,
    // its third the callback window.
    struct TInstanceBlock {
        std::uintptr_t Self = 0;
        std::uintptr_t Reserved1 = 0;
        HWND Wnd = 0;
        std::uintptr_t Reserved2 = 0;
    };

    [[noreturn]] void Raise(MMRESULT Code) const;
    void Check(MMRESULT Result); // stores LastError, raises on failure

    std::string ProductName_;
    int DeviceID_ = 0;
    std::unique_ptr<TInstanceBlock> InstanceBlock;
    std::unordered_map<const MIDIHDR*, std::unique_ptr<TMyMidiHdr>> Headers_;
};

} // namespace tcr
