/*
 * Drives one MIDI output device: it is chosen while closed, opened, fed messages and closed.
 * SendEvent tests State and passes the event to SendShortMsg or SendLongMsg; results of device
 * calls go to Check, which records LastError before it raises. A long message stays in Headers_
 * under the address of its MIDIHDR until WndProc receives MM_MOM_DONE for that address.
 */
#include "midi/MidiOut.h"

#include <cstring>
#include <new>

#include "platform/midi/Messages.h"

namespace tcr {

TMyMidiHdr::TMyMidiHdr(std::uint32_t Size)
{
    if (Size == 0)
        return;
    Data = std::make_unique<std::uint8_t[]>(Size);
    Hdr.lpData = reinterpret_cast<char*>(Data.get());
    Hdr.dwBufferLength = Size;
}

TMidiOutput::TMidiOutput()
{
    CallbackWnd = AllocateHWnd([this](UINT Msg, WPARAM wParam, LPARAM lParam) {
        WndProc(Msg, wParam, lParam);
    });
}

TMidiOutput::~TMidiOutput()
{
    if (State == TMidiOutputState::Open) {
        try {
            Close();
        } catch (const std::exception&) {
            // Nothing can be reported from here; the device is left to the
            // process's end.
        }
    }
    // The device was given this block's address at open, so the block goes only after Close has
    // been tried.
    InstanceBlock.reset();
    DeallocateHWnd(CallbackWnd);
    // Headers whose MM_MOM_DONE never arrived (the window is gone, or the
    // device was closed meanwhile) go with the object.
    Headers_.clear();
}

std::string TMidiOutput::GetErrorText(std::uint16_t Code) const
{
    char text[128];
    if (midiOutGetErrorText(Code, text, sizeof text) != MMSYSERR_NOERROR)
        return "Specified error number is out of range";
    return text;
}

void TMidiOutput::Raise(MMRESULT Code) const
{
    throw EmidioutputError(GetErrorText(static_cast<std::uint16_t>(Code)));
}

void TMidiOutput::Check(MMRESULT Result)
{
    // Stored before the raise because Open swallows the exception and leaves this field to tell
    // why it failed.
    LastError = static_cast<std::uint16_t>(Result);
    if (Result != MMSYSERR_NOERROR)
        Raise(Result);
}

void TMidiOutput::SetDeviceID(int Value)
{
    if (State == TMidiOutputState::Open)
        throw EmidioutputError("Change to DeviceID while device was open");
    // -1 is tested apart since as a UINT it is 4294967295 and would fail the count test; with two
    // devices, -1, 0 and 1 pass and 2 raises.
    if (Value < -1 || (Value != -1 && static_cast<UINT>(Value) >= midiOutGetNumDevs()))
        throw EmidioutputError("Invalid device ID");
    DeviceID_ = Value;
    MIDIOUTCAPS caps{};
    Check(midiOutGetDevCaps(static_cast<UINT>(Value), &caps, sizeof caps));
    ProductName_ = caps.szPname;
    DriverVersion = caps.vDriverVersion;
    Technology = caps.wTechnology;
    Voices = caps.wVoices;
    Notes = caps.wNotes;
    ChannelMask = caps.wChannelMask;
    Support = caps.dwSupport;
}

void TMidiOutput::SetProductName(const std::string& Value)
{
    if (State == TMidiOutputState::Open)
        throw EmidioutputError("Change to ProductName while device was open");
    const int count = static_cast<int>(midiOutGetNumDevs());
    // Starts at the mapper and stops at the first exact match, so of two devices with the same
    // name the lower number is chosen.
    for (int id = -1; id < count; ++id) {
        MIDIOUTCAPS caps{};
        Check(midiOutGetDevCaps(static_cast<UINT>(id), &caps, sizeof caps));
        if (Value == caps.szPname) {
            ProductName_ = Value;
            SetDeviceID(id);
            return;
        }
    }
    throw EmidioutputError("MIDI output Device " + Value + " not installed");
}

void TMidiOutput::Open()
{
    if (State == TMidiOutputState::Open) {
        // A second open would lose the handle of the first.
        LastError = MMSYSERR_NOERROR;
        return;
    }
    try {
        if (!InstanceBlock) {
            InstanceBlock = std::make_unique<TInstanceBlock>();
            InstanceBlock->Self = reinterpret_cast<std::uintptr_t>(InstanceBlock.get());
        }
        InstanceBlock->Wnd = CallbackWnd;
        Check(midiOutOpen(&Handle, static_cast<UINT>(DeviceID_), CallbackWnd,
                          reinterpret_cast<DWORD_PTR>(InstanceBlock.get()), CALLBACK_WINDOW));
        State = TMidiOutputState::Open;
    } catch (const std::bad_alloc&) {
        LastError = MMSYSERR_NOMEM;
        InstanceBlock.reset();
        Handle = 0;
    } catch (const Exception&) {
        // Check has already put the result code in LastError and State is still Closed, so only
        // the block and the handle are left to drop.
        InstanceBlock.reset();
        Handle = 0;
    }
}

void TMidiOutput::Close()
{
    if (State == TMidiOutputState::Open) {
        // The reset makes the device give back pending long buffers; midiOutClose refuses while
        // any are queued. If either call fails, State and Handle stay as they are and Close can be
        // called again.
        Check(midiOutReset(Handle));
        Check(midiOutClose(Handle));
    }
    Handle = 0;
    State = TMidiOutputState::Closed;
}

void TMidiOutput::SendEvent(const TMidiOutEvent& Event)
{
    if (State != TMidiOutputState::Open)
        throw EmidioutputError("MIDI Output device not open");
    if (Event.Data == nullptr)
        SendShortMsg(Event.Status, Event.Data1, Event.Data2);
    else
        SendLongMsg(Event.Data, Event.Length);
}

void TMidiOutput::SendShortMsg(std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2)
{
    // The status goes in the lowest byte: 0x90, 60, 100 gives 144 + 15360 + 6553600 = 0x643C90.
    const DWORD msg = DWORD{Status} + DWORD{Data1} * 256 + DWORD{Data2} * 65536;
    Check(midiOutShortMsg(Handle, msg));
}

void TMidiOutput::SendLongMsg(const void* Data, std::uint32_t Length)
{
    if (Length == 0)
        return;
    std::unique_ptr<TMyMidiHdr> hdr;
    try {
        hdr = std::make_unique<TMyMidiHdr>(Length);
    } catch (const std::bad_alloc&) {
        LastError = MMSYSERR_NOMEM;
        Raise(MMSYSERR_NOMEM);
    }
    std::memcpy(hdr->Data.get(), Data, Length);
    hdr->Hdr.dwUser = reinterpret_cast<DWORD_PTR>(hdr.get());
    // A header the device refused is never returned: it goes at once.
    Check(midiOutPrepareHeader(Handle, &hdr->Hdr, sizeof(MIDIHDR)));
    const MMRESULT sent = midiOutLongMsg(Handle, &hdr->Hdr, sizeof(MIDIHDR));
    if (sent != MMSYSERR_NOERROR) {
        // Unprepared before Check raises, because the unwinding frees the header.
        midiOutUnprepareHeader(Handle, &hdr->Hdr, sizeof(MIDIHDR));
        Check(sent);
    }
    LastError = MMSYSERR_NOERROR;
    // Moving the unique_ptr leaves the header where it is, so this key still matches the address
    // that MM_MOM_DONE brings.
    const MIDIHDR* key = &hdr->Hdr;
    Headers_.emplace(key, std::move(hdr));
}

void TMidiOutput::WndProc(UINT Msg, WPARAM, LPARAM lParam)
{
    if (Msg != MM_MOM_DONE)
        return;
    auto* header = reinterpret_cast<MIDIHDR*>(lParam);
    const auto it = Headers_.find(header);
    if (it == Headers_.end())
        return; // not one of ours, or already released
    // Unpreparing needs the header's memory, which the erase frees.
    midiOutUnprepareHeader(Handle, header, sizeof(MIDIHDR));
    Headers_.erase(it);
    // The entry is gone by now, so a handler sees PendingLongMessages without this message.
    if (Onmidioutput)
        Onmidioutput(this);
}

} // namespace tcr
