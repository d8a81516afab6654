// TMidiPlayer: reads one Standard MIDI File into memory and plays it.
//
// The player owns the song's timed event list (TMidiStream), the song
// information that the reader fills, one output device (TMidiOutput) and the
// control record (TMidiControl) through which midihook plays the song on the
// timer and MIDI-input threads. Everything here runs on the user-interface
// thread; the callbacks report back through messages posted to the player's
// two hidden windows (WndProc, SecWndProc).
//
// Properties are getter/setter pairs: Name() reads, SetName() writes. Events
// are std::function members whose first argument is the sender; OnInput is
// set through SetOnInput because assigning it also tells the input callback
// whether to report input.
//
// Where the code lives:
//   MidiStream.cpp        the event list
//   TempoMap.cpp          ticks, microseconds and bars
//   Midiplay.cpp          construction, destruction, Clear, plain accessors
//   PlayerTransport.cpp   play, stop, pause, seek, devices, sending
//   PlayerMessages.cpp    the window procedures, tempo and signatures
//   PlayerResets.cpp      resets, volume, transposition, channel switches
//   SmfReader.cpp         LoadFile and its reading steps
//   Maker.cpp             GetMaker, GetTitle
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MidiShared.h" // midihook's shared records
#include "platform/core/Exceptions.h"
#include "platform/core/WinTypes.h"

namespace tcr {

class TMidiOutput;  // midi/MidiOut.h
class TMyStream;    // midi/SmfReader.h
class TStringList;  // platform/core/StringList.h
enum TMidiFileError : std::uint8_t; // midi/SmfReader.h; 0 is ME_NOERROR

// Raised by the ChannelOn writer.
class EMidiPlayer : public Exception {
public:
    using Exception::Exception;
};

// The kind of reset that OnReset reports.
enum TMidiModes : std::uint8_t {
    mmChannel = 0, // the controller reset of one channel
    mmGM = 1,      // GM System On
    mmGS = 2,      // GS Reset
    mmXG = 3,      // XG System On
};

class TMidiPlayer;

using TMidiNotifyEvent = std::function<void(TMidiPlayer* Sender)>;
using TTempoChange = std::function<void(TMidiPlayer* Sender, double NewTempo)>;
using TTimeChange = std::function<void(TMidiPlayer* Sender, int Numerator, int Denominator)>;
using TBeatEvent = std::function<void(TMidiPlayer* Sender, int Beat)>;
using TPlayChange = std::function<void(TMidiPlayer* Sender, bool Playing, bool SongEnd)>;
using TOnMarker = std::function<void(TMidiPlayer* Sender, const std::string& Marker)>;
// Pointer: the syllable's offset in LyricBuffer; Length: its length.
using TSybilEvent = std::function<void(TMidiPlayer* Sender, std::uint16_t Pointer, std::uint16_t Length)>;
using TPauseChange = std::function<void(TMidiPlayer* Sender, bool Paused)>;
// Key: sharps positive, flats negative; Maj: True for a minor key (the mode
// byte is 1).
using TKeyChange = std::function<void(TMidiPlayer* Sender, int Key, bool Maj)>;
using TChanVol = std::function<void(TMidiPlayer* Sender, std::uint8_t Chan, std::uint8_t Vol)>;
using TReset = std::function<void(TMidiPlayer* Sender, TMidiModes Mode)>;
using TProgChange = std::function<void(TMidiPlayer* Sender, std::uint8_t Chan, std::uint8_t Prog)>;
using TOnInput = std::function<void(TMidiPlayer* Sender, std::int32_t Message)>;

class TMidiPlayer {
public:
    TMidiPlayer();
    virtual ~TMidiPlayer();
    TMidiPlayer(const TMidiPlayer&) = delete;
    TMidiPlayer& operator=(const TMidiPlayer&) = delete;

    // --- Published properties, in their declared order --------------------
    const std::string& Copyright() const { return FCopyright; }
    int CurrentBar() const { return FCurrentBar; }
    void SetCurrentBar(int Value);   // seeks by bar
    int CurrentTime() const { return FCurrentTime; }
    void SetCurrentTime(int Value);  // seeks by time (seconds)
    int Division() const { return FDivision; }
    std::uint8_t DrumChannel() const;
    void SetDrumChannel(std::uint8_t Value);
    bool EnableDrumMap() const;
    void SetEnableDrumMap(bool Value);
    bool EnableProgMap() const;
    void SetEnableProgMap(bool Value);
    TMidiFileError Error() const { return FError; }
    std::int32_t Filedate() const { return FFiledate; }
    std::uint16_t Format() const { return FFormat; }
    bool Loaded() const { return FLoaded; }
    bool Metronome() const;
    void SetMetronome(bool Value);
    std::uint8_t MetroNote() const;
    void SetMetroNote(std::uint8_t Value);
    std::uint8_t MetroVol() const;
    void SetMetroVol(std::uint8_t Value);
    std::uint8_t MetroNote2() const;
    void SetMetroNote2(std::uint8_t Value);
    std::uint8_t MetroVol2() const;
    void SetMetroVol2(std::uint8_t Value);
    HMIDIOUT MidiHandle() const;
    bool MuteGMReset() const { return FMuteGMReset; }
    void SetMuteGMReset(bool Value) { FMuteGMReset = Value; }
    bool MuteGSReset() const { return FMuteGSReset; }
    void SetMuteGSReset(bool Value) { FMuteGSReset = Value; }
    bool MuteXGReset() const { return FMuteXGReset; }
    void SetMuteXGReset(bool Value) { FMuteXGReset = Value; }
    bool MuteMSBBank() const;
    void SetMuteMSBBank(bool Value);
    bool Paused() const { return FPaused; }
    bool Playing() const { return FPlaying; }
    int Synth() const { return FSynth; }
    void SetSynth(int Value);
    float Tempo() const { return FTempo; }
    int TempoScale() const;
    void SetTempoScale(int Value);
    TStringList& TrackNames() const { return *FTrackNames; }
    TStringList& Instruments() const { return *FInstruments; }
    TStringList& TextEvents() const { return *FTextEvents; }
    int Transpose() const;
    void SetTranspose(int Value);
    std::int32_t TotalTime() const { return FTotalTime; }
    std::uint8_t Volume() const;
    void SetVolume(std::uint8_t Value);

    // --- Published events, in their declared order ------------------------
    TTempoChange OnTempoChange;
    TTimeChange OnTimeChange;
    TMidiNotifyEvent OnSecond;
    TBeatEvent OnBeat;
    TMidiNotifyEvent OnBeatOff;
    TPlayChange OnPlayChange;
    TOnMarker OnMarker;
    TSybilEvent OnSybil;
    TPauseChange OnPauseChange;
    TKeyChange OnKeyChange;
    TChanVol OnChanVol;
    TReset OnReset;
    TProgChange OnProgChange;
    const TOnInput& OnInput() const { return FOnInput; }
    void SetOnInput(TOnInput Handler); // also sets TMidiControl::InputNotify

    // --- Indexed properties -------------------------------------------------
    // Channel switch 0..15; the writer raises EMidiPlayer
    // "channel index out of bounds" for any other index.
    bool ChannelOn(int Index) const;
    void SetChannelOn(int Index, bool Value);
    // Drum note map for MIDI input, notes 0..127 (other indices read 0 and
    // write nothing).
    std::uint8_t DrumMap(int Index) const;
    void SetDrumMap(int Index, std::uint8_t Value);

    // --- Virtual operations, in slot order ---------------------------------
    virtual void Play();
    virtual void Stop(bool SongEnd);
    virtual void Pause();
    virtual bool OpenOutput(int DeviceID);   // -1 is the mapper
    virtual bool OpenInput(int DeviceID);
    virtual void CloseOutput();
    virtual void CloseInput();
    // Length is as wide as a song's stored message can be: a SysEx of 64 KB
    // and more is sent whole.
    virtual void SendLong(const void* Data, std::uint32_t Length);
    virtual void SendShort(std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2);

    // --- Reading (SmfReader.cpp) and song information (Maker.cpp) -----------
    bool LoadFile(const std::string& FileName);
    // Takes the events added to EventList() since Clear as the loaded song,
    // with this Division (above 0): applies its first tempo, time and key
    // signature, rewinds, and sets TotalTime and TotalBars. For songs built
    // in memory (tools, tests); a file goes through LoadFile.
    void LoadEvents(int Division);
    // Song parts that the reader otherwise keeps: a stored system-exclusive
    // message (status byte first) and a marker text, each with its event.
    void AddSysEx(std::int32_t Time, std::vector<std::uint8_t> Message);
    void AddMarker(std::int32_t Time, const std::string& Text);
    std::string GetMaker() const;
    std::string GetTitle(const std::string& Maker) const;

    // --- Tempo map: positions in ticks, microseconds and bars --------------
    std::int32_t TicksToMicroseconds(std::int32_t Ticks) const;
    std::int32_t MicrosecondsToTicks(std::int32_t Microseconds) const;
    std::int32_t TicksToBars(std::int32_t Ticks) const;
    std::int32_t BarsToTicks(std::int32_t Bars) const;
    // The same conversions with a 64-bit time, for songs longer than 35
    // minutes: the song length, the elapsed time and the seek by time use
    // these. Tick results are clamped to 32 bits.
    std::int64_t TicksToMicroseconds64(std::int32_t Ticks) const;
    std::int32_t MicrosecondsToTicks64(std::int64_t Microseconds) const;

    // --- Resets ---------------------------------------------------------------
    void ResetChannel(int Channel);
    void SendGMReset();
    void SendGSReset();
    void SendXGReset();
    // Sends the master volume and the transposition again after a reset of
    // the synthesizer, where they differ from what the reset left.
    void ResendVolumeAndTranspose();

    // --- Operations the other parts of the engine use -------------------------
    void Clear();          // stops playback and empties the song
    void Rewind();         // stops the timers, position to the start, lead-in
    void StopTimers();     // kills the timers and silences the output
    void NotesOffSweep();  // notes off, sustain and sostenuto off, every channel
    void SetPosition(int Value, bool ByTime);
    // TotalTime and TotalBars of the song in the event list (TempoMap.cpp).
    void MeasureSong();
    void ApplyTempo(const TMidiEventRec& Event);
    void ApplyTimeSig(const TMidiEventRec& Event);
    void ApplyKeySig(const TMidiEventRec& Event);
    bool IsGMReset(const TMidiEventRec& Event) const;
    bool IsGSReset(const TMidiEventRec& Event) const;
    bool IsXGReset(const TMidiEventRec& Event) const;

    // The two window procedures (the message window and the second window).
    void WndProc(UINT Msg, WPARAM wParam, LPARAM lParam);
    void SecWndProc(UINT Msg, WPARAM wParam, LPARAM lParam);

    // The control record and event list that midihook works on; exposed for
    // the callbacks' registration and for tests.
    TMidiControl& ControlRecord() const { return *Control; }
    TMidiStream& EventList() const { return *Events; }
    // The song's marker texts and system-exclusive messages, read-only.
    const TStringList& MarkerList() const { return *Markers; }
    const std::vector<std::vector<std::uint8_t>>& SysExMessages() const { return SysExList; }
    HWND MessageWindow() const { return Control->Wnd; }
    HWND SecondWindow() const { return SecondWnd; }

    // --- Public fields owned by the reader -----------------------------------
    std::vector<std::uint8_t> LyricBuffer;  // syllable bytes; size = capacity
    std::int32_t LyricLength = 0;           // bytes of LyricBuffer in use
    std::string FileName;
    std::int32_t TotalBars = 0;
    bool IsGM = false;
    bool IsGS = false;
    bool IsXG = false;
    bool IsKaraoke = false;
    bool IsSoftKaraoke = false;

private:
    // Reader steps (SmfReader.cpp).
    void ParseTracks();
    void ReadHeader();
    void ReadMetaEvent(std::uint8_t Type, std::int32_t Time);
    const std::vector<std::uint8_t>& ReadSysEx(std::uint8_t Status, std::uint16_t& Len);
    std::string ReadText(std::uint16_t Len);
    void ClassifySysEx(const std::vector<std::uint8_t>& Message);
    void GrowLyricBuffer();
    // Maker rules (Maker.cpp).
    void MatchMaker(const std::string& Text, std::string& Maker) const;

    // Transport helpers.
    void StartTimers();
    void SendDirect(std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2);
    void SendMasterVolume(std::uint8_t Value);
    void SendCoarseTuning(int Value);
    void NewSongEpoch();
    bool IsCurrentEpoch(WPARAM wParam) const;
    void HandleMessage(UINT Msg, WPARAM wParam, LPARAM lParam);
    void HandleSysEx(const TMidiEventRec& Event);
    // The player's Tempo and its tempo and time-signature events (the
    // display's side of an applied tempo or signature).
    void ReportTempo(std::int32_t UsPerQuarter);
    void ReportTimeSig(int Numerator, int Denominator);
    void ReportAndStop(const std::exception& E);
    bool IsStandardReset(const TMidiEventRec& Event, const std::uint8_t* Ref,
                         int RefLen, bool SkipDevice) const;

    // Owned objects.
    std::unique_ptr<TMidiStream> Events;
    std::unique_ptr<TMyStream> Stream;
    std::unique_ptr<TMidiControl> Control;
    HWND SecondWnd = 0;
    std::unique_ptr<TMidiOutput> Output;
    // The song's system-exclusive messages: status byte (F0/F7) and body; a
    // SysEx event's Data2 is the index.
    std::vector<std::vector<std::uint8_t>> SysExList;
    std::unique_ptr<TStringList> Markers;
    UINT TimerID = 0;
    UINT SecTimerID = 0;

    // Property fields.
    std::string FCopyright;
    int FCurrentBar = 0;
    int FCurrentTime = 0;
    int FDivision = 0;
    TMidiFileError FError{};
    std::int32_t FFiledate = 0;
    std::uint16_t FFormat = 0;
    bool FLoaded = false;
    bool FPaused = false;
    bool FPlaying = false;
    int FSynth = 1;
    float FTempo = 0;
    bool FMuteGMReset = false;
    bool FMuteGSReset = false;
    bool FMuteXGReset = false;
    std::unique_ptr<TStringList> FTrackNames;
    std::unique_ptr<TStringList> FInstruments;
    std::unique_ptr<TStringList> FTextEvents;
    std::int32_t FTotalTime = 0;
    TOnInput FOnInput;
    // The tempo and time signature that the events last reported.
    std::int32_t FReportedTempo = 0;
    int FReportedNumerator = 0;
    int FReportedDenominator = 0;

    // Reader state (SmfReader.cpp).
    std::int32_t LyricCapacity = 0;        // allocated size of LyricBuffer
    bool LyricTrackOpen = true;            // lyric events of this track count
    TMidiEventRec* LastLyric = nullptr;    // the last lyric record added
};

} // namespace tcr
