// The handle table of the MIDI devices: numbering, opens and closes, and
// the guard that lets several threads send while a close waits for them.
#include "platform/midi/MidiDevices.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/midi/DeviceImpl.h"
#include "platform/midi/Messages.h"

namespace tcr {
namespace {

using namespace mididev;

// --------------------------------------------------------------------------
// Error texts.
const char* KnownErrorText(MMRESULT code)
{
    // An unknown code gives nullptr rather than a text, which is how ErrorText tells it apart and
    // picks its own result code.
    switch (code) {
    case MMSYSERR_NOERROR: return "The command completed successfully";
    case MMSYSERR_ERROR: return "Unspecified error";
    case MMSYSERR_BADDEVICEID: return "The device ID is out of range";
    case MMSYSERR_NOTENABLED: return "The driver failed to enable";
    case MMSYSERR_ALLOCATED: return "The device is already in use by another program or window";
    case MMSYSERR_INVALHANDLE: return "The device handle is invalid";
    case MMSYSERR_NODRIVER: return "There is no driver installed for this device";
    case MMSYSERR_NOMEM: return "There is not enough memory available for this task";
    case MMSYSERR_NOTSUPPORTED: return "This function is not supported by the device";
    case MMSYSERR_BADERRNUM: return "Specified error number is out of range";
    case MMSYSERR_INVALFLAG: return "An invalid flag was passed to the device";
    case MMSYSERR_INVALPARAM: return "An invalid parameter was passed to the device";
    case MMSYSERR_HANDLEBUSY: return "The device handle is in use by another thread";
    case MIDIERR_UNPREPARED: return "The MIDI header was not prepared";
    case MIDIERR_STILLPLAYING: return "The device is still playing a long message";
    case MIDIERR_NOMAP: return "There is no MIDI map";
    case MIDIERR_NOTREADY: return "The MIDI port is busy sending data; try again later";
    case MIDIERR_NODEVICE: return "The MIDI device is no longer present";
    case MIDIERR_INVALIDSETUP: return "The MIDI setup is invalid";
    case MIDIERR_BADOPENMODE: return "The operation is not supported in this open mode";
    case MIDIERR_NOSYNTH:
        return "The built-in synthesizer could not load FluidSynth (install libfluidsynth3)";
    case MIDIERR_NOSOUNDFONT:
        return "The built-in synthesizer found no General MIDI soundfont (install "
               "timgm6mb-soundfont or set TCR95_SOUNDFONT to a .sf2 file)";
    case MIDIERR_NOAUDIO:
        return "The built-in synthesizer could not open an audio output (tried PulseAudio, "
               "ALSA and JACK)";
    case MIDIERR_NOSEQUENCER: return "The ALSA sequencer is not available";
    default: return nullptr;
    }
}

// Writes a text even for an unknown code: the buffer then holds the bad-error-number text while
// the result is MMSYSERR_BADERRNUM. A null or zero-sized buffer is refused before anything is
// written.
MMRESULT ErrorText(MMRESULT code, char* text, UINT cchText)
{
    const char* known = KnownErrorText(code);
    const MMRESULT result = known ? MMSYSERR_NOERROR : MMSYSERR_BADERRNUM;
    if (!known)
        known = KnownErrorText(MMSYSERR_BADERRNUM);
    if (text == nullptr || cchText == 0)
        return MMSYSERR_INVALPARAM;
    // One place is kept for the terminator, so a short buffer gets a cut text: with cchText 5, n
    // is 4 and the buffer holds "The " and the zero.
    const std::size_t n = std::min<std::size_t>(std::strlen(known), cchText - 1);
    std::memcpy(text, known, n);
    text[n] = '\0';
    return result;
}

// Clearing the whole array first both terminates the name and leaves no stale bytes behind it. A
// name of MAXPNAMELEN bytes or more is cut to MAXPNAMELEN - 1, so the last byte stays zero.
void CopyName(char (&dst)[MAXPNAMELEN], const std::string& name)
{
    std::memset(dst, 0, sizeof dst);
    std::memcpy(dst, name.data(), std::min(name.size(), MAXPNAMELEN - 1));
}

// --------------------------------------------------------------------------
// The device lists: every device of every kind in the table, numbered in
// table order.
struct Entry {
    // Kept with the info because the address in it has meaning only to the kind that listed it;
    // opens and capability checks go back through this pointer.
    const DeviceKind* kind = nullptr;
    DeviceInfo info;
};

constexpr const char* kMapperName = "MIDI Mapper";

const std::vector<const DeviceKind*>& StandardKinds()
{
    static const std::vector<const DeviceKind*> kinds = {&kSynthKind, &kSequencerKind};
    return kinds;
}

// The lock covers every field here. Lookups copy an Entry out under it, so devices are queried and
// opened without holding it.
struct Lists {
    std::mutex lock;
    std::vector<const DeviceKind*> kinds = StandardKinds();
    // False until the first scan. This lets a lookup work even when the caller has not asked for
    // the number of devices first.
    bool scanned = false;
    std::vector<Entry> outs; // device 0 onward
    std::vector<Entry> ins;
};

Lists& TheLists()
{
    // Allocated once and not deleted, so the lists can still be used while static objects are
    // being destroyed at exit.
    static Lists* lists = new Lists;
    return *lists;
}

// Under the lists' lock.
void Rescan(Lists& l)
{
    // Both lists are rebuilt from nothing, so a device's number can change here when devices come
    // or go. Open handles are not affected, because a slot owns its device and does not refer back
    // to these lists.
    l.outs.clear();
    l.ins.clear();
    std::vector<DeviceInfo> found;
    for (const DeviceKind* kind : l.kinds) {
        // The scratch list is emptied before each listing, since the kinds append to it; leftovers
        // would be listed again under the wrong kind or direction.
        found.clear();
        if (kind->listOutputs)
            kind->listOutputs(found);
        for (DeviceInfo& info : found)
            l.outs.push_back({kind, std::move(info)});
        found.clear();
        if (kind->listInputs)
            kind->listInputs(found);
        for (DeviceInfo& info : found)
            l.ins.push_back({kind, std::move(info)});
    }
    l.scanned = true;
}

// The entry of a device number; false when out of range. The mapper is the
// first output under the mapper's name and capabilities.
bool FindOut(UINT deviceId, Entry& entry)
{
    Lists& l = TheLists();
    std::lock_guard guard(l.lock);
    // Scans only the first time. Later lookups use the lists as last counted, so the numbers a
    // caller got from the count still name the same devices until someone scans again.
    if (!l.scanned)
        Rescan(l);
    // Tested before the range check, which would reject this number as too large.
    if (deviceId == MIDI_MAPPER) {
        if (l.outs.empty())
            return false;
        // Only the shown name and capabilities are replaced below. Kind, client and port stay
        // those of output 0, so opening the mapper opens that device.
        entry = l.outs.front();
        entry.info.name = kMapperName;
        entry.info.technology = MOD_MAPPER;
        entry.info.voices = entry.info.notes = 0;
        entry.info.support = 0;
        return true;
    }
    if (deviceId >= l.outs.size())
        return false;
    entry = l.outs[deviceId];
    return true;
}

bool FindIn(UINT deviceId, Entry& entry)
{
    Lists& l = TheLists();
    std::lock_guard guard(l.lock);
    if (!l.scanned)
        Rescan(l);
    if (deviceId >= l.ins.size())
        return false;
    entry = l.ins[deviceId];
    return true;
}

// --------------------------------------------------------------------------
// Handles: slot number in the low byte (1 based), a generation above it, so
// that a closed handle never matches a later open of the same slot.
constexpr std::size_t kSlots = 64;
// Shared by inputs and outputs, so an input handle does not match an output slot with the same
// index. It starts at 1, and an open that fails in the device still uses up a value.
std::atomic<std::uintptr_t> g_generation{1};

std::uintptr_t MakeHandle(std::size_t slot)
{
    // The slot is stored plus one so that the low byte is not zero. For example, generation 5 and
    // slot 2 give 0x503; when slot 2 is opened again, the part above the low byte differs and
    // 0x503 is refused.
    return (g_generation.fetch_add(1, std::memory_order_relaxed) << 8) | (slot + 1);
}

// Finds the slot from the low byte alone and does not look at the generation. A caller must still
// compare the whole handle with the one stored in the slot before using it. Low bytes of 0 or
// above 64 give nullptr.
template <class Slot>
Slot* SlotOf(std::array<Slot, kSlots>& slots, std::uintptr_t handle)
{
    const std::size_t index = handle & 0xFF;
    if (handle == 0 || index == 0 || index > kSlots)
        return nullptr;
    return &slots[index - 1];
}

// Where an open device reports its events. The default value reports nowhere, which is also the
// state a closed slot returns to.
struct Callback {
    DWORD kind = CALLBACK_NULL;
    DWORD_PTR target = 0;
    DWORD_PTR instance = 0;

    void Notify(std::uintptr_t handle, UINT msg, DWORD_PTR p1, DWORD_PTR p2 = 0) const
    {
        switch (kind) {
        case CALLBACK_WINDOW:
            // A window gets the handle and p1 only; instance and p2 have no place in a posted
            // message, so input time stamps reach function callbacks alone. The result is ignored:
            // a message that finds the queue full is lost.
            PostMessage(static_cast<HWND>(target), msg, static_cast<WPARAM>(handle),
                        static_cast<LPARAM>(p1));
            break;
        case CALLBACK_FUNCTION:
            // Runs directly on the notifying thread, which may be a device's thread, and the
            // notifier waits until it returns.
            reinterpret_cast<MIDICALLBACK>(target)(handle, msg, instance, p1, p2);
            break;
        default:
            break;
        }
    }
};

// Checks the target before a device is opened. A window must exist at this moment, and a function
// must not be null; with CALLBACK_NULL the target is not looked at.
MMRESULT CheckCallback(DWORD_PTR callback, DWORD flags, bool allowWindow)
{
    const DWORD kind = flags & CALLBACK_TYPEMASK;
    switch (kind) {
    case CALLBACK_NULL:
        return MMSYSERR_NOERROR;
    case CALLBACK_WINDOW:
        if (!allowWindow)
            return MMSYSERR_INVALFLAG;
        return IsWindow(static_cast<HWND>(callback)) ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
    case CALLBACK_FUNCTION:
        return callback != 0 ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
    default:
        return MMSYSERR_INVALFLAG;
    }
}

// An open output.
struct OutSlot final : OutSink {
    // 0 while closed. Senders compare it with their own handle, so storing it is what opens the
    // slot to them and clearing it is what shuts them out.
    std::atomic<std::uintptr_t> handle{0};
    // Number of SendGuards now holding the slot; the close waits for 0 before it destroys the
    // device.
    std::atomic<int> inFlight{0};
    bool used = false; // under g_outLock
    std::unique_ptr<OutDevice> device;
    Callback callback;
    // Headers accepted and not yet reported done. While it is above 0 the close is refused,
    // because the device may still use those headers.
    std::atomic<int> queuedLong{0};

    void LongDone(MIDIHDR* hdr) override
    {
        // The flags change before the notification, so that the callback can already unprepare or
        // resend the header. After the notification the header is not touched again, since its
        // owner may have released it.
        hdr->dwFlags = (hdr->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
        callback.Notify(handle.load(std::memory_order_acquire), MOM_DONE,
                        reinterpret_cast<DWORD_PTR>(hdr));
        // Last: a close that waits for queued headers may go ahead now.
        queuedLong.fetch_sub(1, std::memory_order_acq_rel);
    }
};

// The sink for one open input. Data runs on the device's thread without g_inLock, so what it reads
// is either atomic or left unchanged while the device exists.
struct InSlot final : InSink {
    std::atomic<std::uintptr_t> handle{0};
    bool used = false;
    std::unique_ptr<InDevice> device;
    Callback callback;
    std::atomic<bool> started{false};
    std::atomic<std::int64_t> startMs{0};

    void Data(DWORD msg) override
    {
        // Data that arrives before midiInStart or after midiInStop is discarded. The acquire pairs
        // with the release in midiInStart, so a call that sees true also sees the start time.
        if (!started.load(std::memory_order_acquire))
            return;
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
        // The time stamp is in milliseconds since the start: started at 5000 and received at 5250
        // gives 250.
        callback.Notify(handle.load(std::memory_order_acquire), MIM_DATA, msg,
                        static_cast<DWORD_PTR>(now - startMs.load(std::memory_order_relaxed)));
    }
};

// Held through a whole open or close, including the MOM_OPEN and MOM_CLOSE notifications. A
// function callback must therefore not open or close an output while handling those. Sends do not
// take it.
std::mutex g_outLock; // opens and closes of outputs
std::array<OutSlot, kSlots> g_outs;
// Guards opening, starting, stopping and closing inputs. The close holds it while it waits for the
// device's thread, so a data callback must not call a function that needs it.
std::mutex g_inLock;
std::array<InSlot, kSlots> g_ins;

// Holds an output handle for one call: the close waits until every guard is
// gone, and a guard taken after the close began sees the handle refused.
class SendGuard {
public:
    explicit SendGuard(HMIDIOUT out) : slot_(SlotOf(g_outs, out))
    {
        if (!slot_)
            return;
        // Counted first, checked second. In the other order a close could run between the two,
        // find the count at 0 and destroy the device under this call.
        slot_->inFlight.fetch_add(1, std::memory_order_seq_cst);
        if (slot_->handle.load(std::memory_order_seq_cst) != out) {
            // A refused guard takes its count back at once, or a close would wait for it. Clearing
            // slot_ keeps the destructor from subtracting a second time.
            slot_->inFlight.fetch_sub(1, std::memory_order_release);
            slot_ = nullptr;
        }
    }
    ~SendGuard()
    {
        if (slot_)
            slot_->inFlight.fetch_sub(1, std::memory_order_release);
    }
    // A copy would subtract a count it never added.
    SendGuard(const SendGuard&) = delete;
    SendGuard& operator=(const SendGuard&) = delete;

    OutSlot* operator->() const { return slot_; }
    explicit operator bool() const { return slot_ != nullptr; }

private:
    OutSlot* slot_;
};

bool HeaderOk(const MIDIHDR* hdr, UINT cbHdr)
{
    // A larger size is accepted, a smaller one is not, because the flags and data pointer are read
    // from the full structure.
    return hdr != nullptr && cbHdr >= sizeof(MIDIHDR);
}

} // namespace

// ---------------------------------------------------------------------------
// Output.

UINT midiOutGetNumDevs()
{
    Lists& l = TheLists();
    std::lock_guard guard(l.lock);
    // Scans anew on each count, so devices that have appeared or gone since are noticed. The
    // mapper is not included in the number.
    Rescan(l);
    return static_cast<UINT>(l.outs.size());
}

MMRESULT midiOutGetDevCaps(UINT deviceId, MIDIOUTCAPS* caps, UINT cbCaps)
{
    if (caps == nullptr || cbCaps == 0)
        return MMSYSERR_INVALPARAM;
    Entry e;
    if (!FindOut(deviceId, e))
        return MMSYSERR_BADDEVICEID;
    // The mapper describes itself, so the device behind it is not asked.
    if (deviceId != MIDI_MAPPER && e.kind->checkCaps)
        if (const MMRESULT f = e.kind->checkCaps(e.info))
            return f;
    MIDIOUTCAPS c{};
    CopyName(c.szPname, e.info.name);
    c.wMid = 0xFF;
    c.vDriverVersion = 0x0100;
    c.wChannelMask = 0xFFFF;
    c.wTechnology = e.info.technology;
    c.wVoices = e.info.voices;
    c.wNotes = e.info.notes;
    c.dwSupport = e.info.support;
    // Copies no more than the caller has room for: a smaller cbCaps gets just the leading part of
    // the record, and a larger one leaves the rest of the buffer unchanged.
    std::memcpy(caps, &c, std::min<std::size_t>(cbCaps, sizeof c));
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutGetErrorText(MMRESULT code, char* text, UINT cchText)
{
    return ErrorText(code, text, cchText);
}

// Opens the device first and publishes the handle last, so a failure at any step leaves the slot
// free and the caller's handle at 0. The mapper number is accepted here as well.
MMRESULT midiOutOpen(HMIDIOUT* out, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags)
{
    if (out == nullptr)
        return MMSYSERR_INVALPARAM;
    *out = 0;
    if (const MMRESULT r = CheckCallback(callback, flags, true))
        return r;
    Entry e;
    if (!FindOut(deviceId, e))
        return MMSYSERR_BADDEVICEID;

    std::lock_guard guard(g_outLock);
    std::size_t index = 0;
    while (index < kSlots && g_outs[index].used)
        ++index;
    if (index == kSlots)
        return MMSYSERR_NOMEM;
    OutSlot& slot = g_outs[index];
    const HMIDIOUT handle = MakeHandle(index);

    MMRESULT error = MMSYSERR_NOERROR;
    std::unique_ptr<OutDevice> device = e.kind->openOutput(e.info, slot, handle, error);
    if (!device) {
        // A kind that returns no device but sets no error must not look like a success, so a
        // general error stands in.
        return error != MMSYSERR_NOERROR ? error : MMSYSERR_ERROR;
    }
    slot.used = true;
    slot.device = std::move(device);
    slot.callback = {flags & CALLBACK_TYPEMASK, callback, instance};
    slot.queuedLong.store(0, std::memory_order_relaxed);
    slot.inFlight.store(0, std::memory_order_relaxed);
    // From here on sends with this handle are accepted. The device and callback must be in place
    // before it, because senders read them without the lock.
    slot.handle.store(handle, std::memory_order_seq_cst);
    *out = handle;
    slot.callback.Notify(handle, MOM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutShortMsg(HMIDIOUT out, DWORD msg)
{
    SendGuard slot(out);
    if (!slot)
        return MMSYSERR_INVALHANDLE;
    // Keeps the status byte whole, cuts both data bytes to 7 bits and drops the top byte:
    // 0x00FFC090 becomes 0x007F4090.
    return slot->device->ShortMsg(msg & 0x007F7FFFu);
}

MMRESULT midiOutReset(HMIDIOUT out)
{
    SendGuard slot(out);
    if (!slot)
        return MMSYSERR_INVALHANDLE;
    return slot->device->Reset();
}

MMRESULT midiOutPrepareHeader(HMIDIOUT out, MIDIHDR* hdr, UINT cbHdr)
{
    SendGuard slot(out);
    if (!slot)
        return MMSYSERR_INVALHANDLE;
    if (!HeaderOk(hdr, cbHdr) || hdr->lpData == nullptr)
        return MMSYSERR_INVALPARAM;
    // Preparing twice succeeds without asking the device again, and leaves the flags of a queued
    // header alone.
    if (hdr->dwFlags & MHDR_PREPARED)
        return MMSYSERR_NOERROR;
    if (const MMRESULT r = slot->device->Prepare())
        return r;
    hdr->dwFlags = (hdr->dwFlags & ~(MHDR_DONE | MHDR_INQUEUE)) | MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutUnprepareHeader(HMIDIOUT out, MIDIHDR* hdr, UINT cbHdr)
{
    SendGuard slot(out);
    if (!slot)
        return MMSYSERR_INVALHANDLE;
    if (!HeaderOk(hdr, cbHdr))
        return MMSYSERR_INVALPARAM;
    // The device still holds the header here, so its owner must not get leave to free the data.
    if (hdr->dwFlags & MHDR_INQUEUE)
        return MIDIERR_STILLPLAYING;
    hdr->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutLongMsg(HMIDIOUT out, MIDIHDR* hdr, UINT cbHdr)
{
    SendGuard slot(out);
    if (!slot)
        return MMSYSERR_INVALHANDLE;
    if (!HeaderOk(hdr, cbHdr))
        return MMSYSERR_INVALPARAM;
    if (!(hdr->dwFlags & MHDR_PREPARED))
        return MIDIERR_UNPREPARED;
    if (hdr->dwFlags & MHDR_INQUEUE)
        return MIDIERR_STILLPLAYING;
    // Marked and counted before the device sees the header, because the device may finish it on
    // another thread before LongMsg returns. Setting the flag afterwards would overwrite the
    // finished state.
    hdr->dwFlags = (hdr->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
    slot->queuedLong.fetch_add(1, std::memory_order_acq_rel);
    bool done = false;
    const MMRESULT r = slot->device->LongMsg(hdr, done);
    if (r != MMSYSERR_NOERROR) {
        // A refused header goes back to prepared and idle. No MOM_DONE is sent for it; the result
        // code is the only report.
        hdr->dwFlags &= ~MHDR_INQUEUE;
        slot->queuedLong.fetch_sub(1, std::memory_order_acq_rel);
        return r;
    }
    // When done is false the header must not be touched here any more: the device owns it and
    // reports through LongDone, perhaps already has.
    if (done)
        slot->LongDone(hdr);
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutClose(HMIDIOUT out)
{
    std::lock_guard guard(g_outLock);
    OutSlot* slot = SlotOf(g_outs, out);
    // A second close of the same handle finds 0 or a newer handle here and is refused.
    if (!slot || slot->handle.load(std::memory_order_seq_cst) != out)
        return MMSYSERR_INVALHANDLE;
    // The close does not cancel queued headers itself. The caller resets the output first, which
    // makes the device give them back, and then closes.
    if (slot->queuedLong.load(std::memory_order_acquire) > 0)
        return MIDIERR_STILLPLAYING;
    // The order matters: clearing the handle turns new sends away, the wait lets the running ones
    // finish, and only then may the device be closed and destroyed.
    slot->handle.store(0, std::memory_order_seq_cst);
    while (slot->inFlight.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
    const MMRESULT r = slot->device->Close();
    slot->device.reset();
    // Passes the caller's handle because the slot's own is already 0. The slot is released even
    // when the device's Close reported an error, and that error is still returned.
    slot->callback.Notify(out, MOM_CLOSE, 0);
    slot->callback = {};
    slot->used = false;
    return r;
}

// ---------------------------------------------------------------------------
// Input.

UINT midiInGetNumDevs()
{
    Lists& l = TheLists();
    std::lock_guard guard(l.lock);
    Rescan(l);
    return static_cast<UINT>(l.ins.size());
}

MMRESULT midiInGetDevCaps(UINT deviceId, MIDIINCAPS* caps, UINT cbCaps)
{
    if (caps == nullptr || cbCaps == 0)
        return MMSYSERR_INVALPARAM;
    Entry e;
    if (!FindIn(deviceId, e))
        return MMSYSERR_BADDEVICEID;
    MIDIINCAPS c{};
    CopyName(c.szPname, e.info.name);
    c.wMid = 0xFF;
    c.vDriverVersion = 0x0100;
    std::memcpy(caps, &c, std::min<std::size_t>(cbCaps, sizeof c));
    return MMSYSERR_NOERROR;
}

MMRESULT midiInGetErrorText(MMRESULT code, char* text, UINT cchText)
{
    return ErrorText(code, text, cchText);
}

MMRESULT midiInOpen(HMIDIIN* in, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                    DWORD flags)
{
    if (in == nullptr)
        return MMSYSERR_INVALPARAM;
    *in = 0;
    if (const MMRESULT r = CheckCallback(callback, flags, true))
        return r;
    Entry e;
    if (!FindIn(deviceId, e))
        return MMSYSERR_BADDEVICEID;

    std::lock_guard guard(g_inLock);
    std::size_t index = 0;
    while (index < kSlots && g_ins[index].used)
        ++index;
    if (index == kSlots)
        return MMSYSERR_NOMEM;
    InSlot& slot = g_ins[index];
    const HMIDIIN handle = MakeHandle(index);
    // Unlike an output, the slot is filled in before the device is opened, since the device's
    // thread may call Data before openInput returns. With started false such early data is
    // dropped.
    slot.started.store(false, std::memory_order_relaxed);
    slot.callback = {flags & CALLBACK_TYPEMASK, callback, instance};
    slot.handle.store(handle, std::memory_order_seq_cst);

    MMRESULT error = MMSYSERR_NOERROR;
    std::unique_ptr<InDevice> device = e.kind->openInput(e.info, slot, error);
    if (!device) {
        // Undoes the early setup. The slot was not yet marked used, so the next open can take it.
        slot.handle.store(0, std::memory_order_seq_cst);
        slot.callback = {};
        return error != MMSYSERR_NOERROR ? error : MMSYSERR_ERROR;
    }
    slot.used = true;
    slot.device = std::move(device);
    *in = handle;
    slot.callback.Notify(handle, MIM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

namespace {
// Call with g_inLock held; the slot stays open only as long as the lock is kept. Gives nullptr for
// a closed, stale or malformed handle.
InSlot* OpenIn(HMIDIIN in)
{
    InSlot* slot = SlotOf(g_ins, in);
    if (!slot || !slot->used || slot->handle.load(std::memory_order_acquire) != in)
        return nullptr;
    return slot;
}
} // namespace

MMRESULT midiInStart(HMIDIIN in)
{
    std::lock_guard guard(g_inLock);
    InSlot* slot = OpenIn(in);
    if (!slot)
        return MMSYSERR_INVALHANDLE;
    // Starting a running input keeps its time base, so time stamps do not jump back. After a stop,
    // a new start counts from 0 again.
    if (!slot->started.load(std::memory_order_relaxed)) {
        slot->startMs.store(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count(),
                            std::memory_order_relaxed);
        // Stored after the start time, so that Data cannot compute a time stamp from an old one.
        slot->started.store(true, std::memory_order_release);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT midiInStop(HMIDIIN in)
{
    std::lock_guard guard(g_inLock);
    InSlot* slot = OpenIn(in);
    if (!slot)
        return MMSYSERR_INVALHANDLE;
    // Does not wait for the device's thread: a Data call already past its check may still notify
    // after this returns.
    slot->started.store(false, std::memory_order_release);
    return MMSYSERR_NOERROR;
}

MMRESULT midiInReset(HMIDIIN in)
{
    return midiInStop(in);
}

MMRESULT midiInClose(HMIDIIN in)
{
    std::lock_guard guard(g_inLock);
    InSlot* slot = OpenIn(in);
    if (!slot)
        return MMSYSERR_INVALHANDLE;
    slot->started.store(false, std::memory_order_release);
    // The handle and callback are cleared only after this, because a Data call still running reads
    // both. It also makes MIM_CLOSE the last notification for the handle.
    slot->device.reset(); // joins the device's thread
    slot->callback.Notify(in, MIM_CLOSE, 0);
    slot->handle.store(0, std::memory_order_seq_cst);
    slot->callback = {};
    slot->used = false;
    return MMSYSERR_NOERROR;
}

std::string MidiErrorText(MMRESULT code)
{
    char text[256];
    // The result is not needed: an unknown code still fills the buffer with a terminated text.
    ErrorText(code, text, sizeof text);
    return text;
}

// ---------------------------------------------------------------------------
// The table of kinds.

namespace mididev {
void UseDeviceKinds(std::vector<const DeviceKind*> kinds)
{
    Lists& l = TheLists();
    std::lock_guard guard(l.lock);
    l.kinds = kinds.empty() ? StandardKinds() : std::move(kinds);
    // Scans at once, because scanned may already be true and lookups would go on using the lists
    // of the former kinds.
    Rescan(l);
}
} // namespace mididev

void UseTestMidiDevices(bool on)
{
    if (on)
        UseDeviceKinds({&kTestKind});
    else
        UseDeviceKinds({});
}

bool UsingTestMidiDevices()
{
    Lists& l = TheLists();
    std::lock_guard guard(l.lock);
    // True only when the test kind stands alone; a table that mixes it with others does not count.
    return l.kinds.size() == 1 && l.kinds.front() == &kTestKind;
}

} // namespace tcr
