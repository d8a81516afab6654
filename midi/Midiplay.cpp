// The player's construction, destruction, Clear and plain property accessors.
#include "midi/Midiplay.h"

#include "midi/SmfReader.h"
#include "midi/MidiOut.h"
#include "midi/PlayerPlatform.h"
#include "platform/core/StringList.h"

namespace tcr {

namespace {
// Relaxed order makes each load and store atomic by itself but orders nothing around it, so no
// value stored here may serve as a signal that other data is ready.
constexpr auto relaxed = std::memory_order_relaxed;
constexpr int InitialLyricCapacity = 4096;
} // namespace

TMidiPlayer::TMidiPlayer()
{
    LyricBuffer.assign(InitialLyricCapacity, 0);
    LyricCapacity = InitialLyricCapacity;

    Events = std::make_unique<TMidiStream>();
    Stream = std::make_unique<TMyStream>();

    Control = std::make_unique<TMidiControl>(); // zero-filled
    // A borrowed pointer: Events must outlive the control record, which is why the destructor
    // resets Control first.
    Control->Events = Events.get();
    Control->TrackCount = 0;
    Control->Out.store(0, relaxed);
    Control->In = 0;
    Control->SynthFlag.store(true, relaxed);
    Control->TempoScale.store(100, relaxed);
    Control->Transpose.store(0, relaxed);
    Control->Volume.store(127, relaxed);
    Control->MuteMSBBank.store(false, relaxed);

    PlayerPlatform::InstallHookCalls();
    // Both window handlers capture this, so the windows must be released before the object's
    // members go.
    Control->Wnd = PlayerPlatform::AllocateWindow(
        [this](UINT msg, WPARAM wp, LPARAM lp) { WndProc(msg, wp, lp); });
    SecondWnd = PlayerPlatform::AllocateWindow(
        [this](UINT msg, WPARAM wp, LPARAM lp) { SecWndProc(msg, wp, lp); });

    FSynth = 1;
    FLoaded = FPlaying = FPaused = false;
    FMuteGMReset = FMuteGSReset = FMuteXGReset = false;

    Output = std::make_unique<TMidiOutput>();

    FTrackNames = std::make_unique<TStringList>();
    FInstruments = std::make_unique<TStringList>();
    FTextEvents = std::make_unique<TStringList>();
    Markers = std::make_unique<TStringList>();
    SysExList.clear();

    for (auto& on : Control->ChannelOn)
        on.store(true, relaxed);
    for (int i = 0; i < 128; ++i) {
        Control->DrumMap[i].store(std::uint8_t(i), relaxed);
        Control->ProgMap[i].store(std::uint8_t(i), relaxed);
    }
    Control->EnableDrumMap.store(false, relaxed);
    Control->EnableProgMap.store(false, relaxed);
}

// The timers are stopped and the input thread has ended before the windows
// and the control record go: no callback can reach either afterwards.
TMidiPlayer::~TMidiPlayer()
{
    try {
        Clear();
    } catch (const std::exception&) {
        // A timer that cannot be stopped: nothing more can be done here.
    }
    // A separate try, so that a failure in Clear does not keep the output from being closed.
    try {
        TMidiPlayer::CloseOutput();
    } catch (const std::exception&) {
        // The device refused its reset or close; the handle is dropped anyway.
    }
    TMidiPlayer::CloseInput();
    // The handle lives in the control record, so the window goes while the record still exists.
    PlayerPlatform::ReleaseWindow(Control->Wnd);
    Control->Wnd = 0;
    PlayerPlatform::ReleaseWindow(SecondWnd);
    SecondWnd = 0;
    // Members go in reverse order of declaration; the output before the
    // control record, the record before the file image and the event list.
    FTrackNames.reset();
    FInstruments.reset();
    Markers.reset();
    FTextEvents.reset();
    SysExList.clear();
    Output.reset();
    Control.reset();
    Stream.reset();
    Events.reset();
}

// The timers stop before anything is emptied, since their callbacks play from Events. If
// StopTimers raises, the event list and the song's other lists are not emptied.
void TMidiPlayer::Clear()
{
    StopTimers();
    FPlaying = FPaused = FLoaded = false;
    // Messages posted for the old song may still be waiting; the new number makes IsCurrentEpoch
    // reject them.
    NewSongEpoch();
    LyricLength = 0;
    LyricTrackOpen = true;
    // Points at a record inside Events, so it is dropped before the blocks are freed.
    LastLyric = nullptr;
    Events->Clear();
    Control->TrackCount = 0;
    // SysEx and marker events refer to these lists by index, so the lists are emptied together
    // with the events.
    SysExList.clear();
    FTrackNames->Clear();
    Markers->Clear();
}

void TMidiPlayer::LoadEvents(int Division)
{
    FDivision = Division;
    Control->Division.store(static_cast<std::uint16_t>(Division), relaxed);
    // Each kind is looked up by itself, so the tempo is applied first even when a time signature
    // precedes it in the list. A kind the song lacks is skipped.
    for (std::uint8_t kind : {ME_TEMPO, ME_TIMESIG, ME_KEYSIG}) {
        // 0 asks for the first match in list order; unmasked, because a masked search would
        // compare only the high four bits of the status.
        if (const TMidiEventRec* first = Events->Find(kind, 0, false)) {
            if (kind == ME_TEMPO)
                ApplyTempo(*first);
            else if (kind == ME_TIMESIG)
                ApplyTimeSig(*first);
            else
                ApplyKeySig(*first);
        }
    }
    FError = TMidiFileError{};
    FLoaded = true;
    Rewind();
    MeasureSong();
}

// The bytes go to SysExList and the event keeps their index. Its length field holds only the low
// eight bits: 300 bytes give 300 & 0xFF = 44, so the full length has to come from the stored
// vector. An empty message gets status 0xF0 and length 0.
void TMidiPlayer::AddSysEx(std::int32_t Time, std::vector<std::uint8_t> Message)
{
    const std::uint8_t status = Message.empty() ? 0xF0 : Message[0];
    const auto length = static_cast<std::uint8_t>(Message.size() & 0xFF);
    SysExList.push_back(std::move(Message));
    Events->Add(Time, status, length, static_cast<std::uint16_t>(SysExList.size() - 1), 0);
}

void TMidiPlayer::AddMarker(std::int32_t Time, const std::string& Text)
{
    const int index = Markers->Add(Text);
    Events->Add(Time, ME_MARKER, 0, static_cast<std::uint16_t>(index), 0);
}

// --- Plain accessors ---------------------------------------------------------

std::uint8_t TMidiPlayer::DrumChannel() const { return Control->DrumChannel.load(relaxed); }
// The setters in this group store the value as given, without a range check or a lock; the playing
// threads can pick it up at their next load.
void TMidiPlayer::SetDrumChannel(std::uint8_t Value) { Control->DrumChannel.store(Value, relaxed); }
bool TMidiPlayer::EnableDrumMap() const { return Control->EnableDrumMap.load(relaxed); }
void TMidiPlayer::SetEnableDrumMap(bool Value) { Control->EnableDrumMap.store(Value, relaxed); }
bool TMidiPlayer::EnableProgMap() const { return Control->EnableProgMap.load(relaxed); }
void TMidiPlayer::SetEnableProgMap(bool Value) { Control->EnableProgMap.store(Value, relaxed); }
bool TMidiPlayer::Metronome() const { return Control->Metronome.load(relaxed); }
void TMidiPlayer::SetMetronome(bool Value) { Control->Metronome.store(Value, relaxed); }
std::uint8_t TMidiPlayer::MetroNote() const { return Control->MetroNote.load(relaxed); }
void TMidiPlayer::SetMetroNote(std::uint8_t Value) { Control->MetroNote.store(Value, relaxed); }
std::uint8_t TMidiPlayer::MetroVol() const { return Control->MetroVol.load(relaxed); }
void TMidiPlayer::SetMetroVol(std::uint8_t Value) { Control->MetroVol.store(Value, relaxed); }
std::uint8_t TMidiPlayer::MetroNote2() const { return Control->MetroNote2.load(relaxed); }
void TMidiPlayer::SetMetroNote2(std::uint8_t Value) { Control->MetroNote2.store(Value, relaxed); }
std::uint8_t TMidiPlayer::MetroVol2() const { return Control->MetroVol2.load(relaxed); }
void TMidiPlayer::SetMetroVol2(std::uint8_t Value) { Control->MetroVol2.store(Value, relaxed); }
HMIDIOUT TMidiPlayer::MidiHandle() const { return Control->Out.load(relaxed); }
bool TMidiPlayer::MuteMSBBank() const { return Control->MuteMSBBank.load(relaxed); }
void TMidiPlayer::SetMuteMSBBank(bool Value) { Control->MuteMSBBank.store(Value, relaxed); }
int TMidiPlayer::TempoScale() const { return Control->TempoScale.load(relaxed); }
void TMidiPlayer::SetTempoScale(int Value) { Control->TempoScale.store(Value, relaxed); }
int TMidiPlayer::Transpose() const { return Control->Transpose.load(relaxed); }
std::uint8_t TMidiPlayer::Volume() const { return Control->Volume.load(relaxed); }

// FSynth keeps the exact number while the record learns only whether it is above 0: 2 sets
// SynthFlag, 0 and -1 clear it.
void TMidiPlayer::SetSynth(int Value)
{
    FSynth = Value;
    Control->SynthFlag.store(Value > 0, relaxed);
}

void TMidiPlayer::SetOnInput(TOnInput Handler)
{
    FOnInput = std::move(Handler);
    // The flag is taken from the stored member because Handler has been moved from; an empty
    // handler turns the notice off.
    Control->InputNotify.store(static_cast<bool>(FOnInput), relaxed);
}

// Callers pass notes 0..127; any other index reads 0 and writes nothing
// rather than touching memory beside the map.
std::uint8_t TMidiPlayer::DrumMap(int Index) const
{
    return Index >= 0 && Index < 128 ? Control->DrumMap[Index].load(relaxed) : 0;
}

void TMidiPlayer::SetDrumMap(int Index, std::uint8_t Value)
{
    if (Index >= 0 && Index < 128)
        Control->DrumMap[Index].store(Value, relaxed);
}

// The load and the store are two steps, not one atomic add, so only one thread may call this.
void TMidiPlayer::NewSongEpoch()
{
    Control->SongEpoch.store(Control->SongEpoch.load(relaxed) + 1, relaxed);
}

// A message posted in epoch 4 is turned away once Clear has made it 5.
bool TMidiPlayer::IsCurrentEpoch(WPARAM wParam) const
{
    return MpmEpoch(wParam) == Control->SongEpoch.load(relaxed);
}

} // namespace tcr
