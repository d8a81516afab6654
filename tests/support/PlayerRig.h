// A player on the test devices, with its events written down as text, a
// song built in memory, and a way to run the 10 ms callback by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/Midiplay.h"
#include "MidiHook.h"
#include "platform/core/MessageBox.h"
#include "platform/midi/Messages.h"
#include "platform/midi/MidiDevices.h"

namespace tcr::test {

inline DWORD Short(std::uint8_t status, std::uint8_t d1, std::uint8_t d2)
{
    return DWORD(status) | (DWORD(d1) << 8) | (DWORD(d2) << 16);
}

// The short messages the recording output has received, in order.
inline std::vector<DWORD> RecordedShorts()
{
    std::vector<DWORD> out;
    for (const auto& m : RecordedMidiMessages())
        if (!m.isLong)
            out.push_back(m.msg);
    return out;
}

// The long messages with bytes (resets of the device left out).
inline std::vector<std::vector<std::uint8_t>> RecordedLongs()
{
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& m : RecordedMidiMessages())
        if (m.isLong && !m.bytes.empty())
            out.push_back(m.bytes);
    return out;
}

class PlayerRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestMidiDevices(true);
        ClearRecordedMidiMessages();
        previousBox_ = SetMessageBoxHandler([this](const MessageBoxCall& call) {
            boxes.push_back(call.text);
            return IDOK;
        });
        player = std::make_unique<TMidiPlayer>();
        Watch();
    }

    void TearDown() override
    {
        player.reset();
        ProcessPostedMessages();
        UseTestMidiDevices(false);
        SetMessageBoxHandler(previousBox_);
    }

    // Every event of the player, as text, into log.
    void Watch()
    {
        TMidiPlayer& p = *player;
        p.OnTempoChange = [this](TMidiPlayer*, double t) { Log("Tempo(" + Num(t) + ")"); };
        p.OnTimeChange = [this](TMidiPlayer*, int n, int d) { Log("Time(" + Num(n) + "/" + Num(d) + ")"); };
        p.OnSecond = [this](TMidiPlayer*) { Log("Second"); };
        p.OnBeat = [this](TMidiPlayer*, int b) { Log("Beat(" + Num(b) + ")"); };
        p.OnBeatOff = [this](TMidiPlayer*) { Log("BeatOff"); };
        p.OnPlayChange = [this](TMidiPlayer*, bool playing, bool end) {
            Log("PlayChange(" + Num(playing) + "," + Num(end) + ")");
        };
        p.OnMarker = [this](TMidiPlayer*, const std::string& m) { Log("Marker(" + m + ")"); };
        p.OnSybil = [this](TMidiPlayer*, std::uint16_t ptr, std::uint16_t len) {
            Log("Sybil(" + Num(ptr) + "," + Num(len) + ")");
        };
        p.OnPauseChange = [this](TMidiPlayer*, bool paused) { Log("PauseChange(" + Num(paused) + ")"); };
        p.OnKeyChange = [this](TMidiPlayer*, int key, bool minor) {
            Log("Key(" + Num(key) + "," + Num(minor) + ")");
        };
        p.OnChanVol = [this](TMidiPlayer*, std::uint8_t c, std::uint8_t v) {
            Log("ChanVol(" + Num(c) + "," + Num(v) + ")");
        };
        p.OnReset = [this](TMidiPlayer*, TMidiModes m) { Log("Reset(" + Num(int(m)) + ")"); };
        p.OnProgChange = [this](TMidiPlayer*, std::uint8_t c, std::uint8_t prog) {
            Log("Prog(" + Num(c) + "," + Num(prog) + ")");
        };
        p.SetOnInput([this](TMidiPlayer*, std::int32_t msg) { Log("Input(" + Num(msg) + ")"); });
    }

    // The entries of log that start with prefix.
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& e : log)
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }

    // A song of Division 480 at 120 beats per minute in Numerator/Denominator
    // time, with the given events after the tempo, signature and key.
    void LoadSong(const std::vector<TMidiEventRec>& events, int numerator = 4, int denominator = 4,
                  int division = 480)
    {
        BeginSong(numerator, denominator);
        Add(events);
        player->LoadEvents(division);
    }
    // The same in steps, for songs with SysEx messages or markers.
    void BeginSong(int numerator = 4, int denominator = 4)
    {
        player->Clear();
        TMidiStream& list = player->EventList();
        list.Add(0, ME_TEMPO, 0, 0, 500000);
        list.Add(0, ME_TIMESIG, std::uint8_t(numerator), std::uint16_t(denominator), 0);
        list.Add(0, ME_KEYSIG, 0, 0, 0);
    }
    void Add(const std::vector<TMidiEventRec>& events)
    {
        for (const auto& e : events)
            player->EventList().Add(e.Time, e.Status, e.Data1, e.Data2, e.Value);
    }

    void OpenRecording()
    {
        ASSERT_TRUE(player->OpenOutput(int(kRecordingOutputId)));
    }

    // Playing (paused) with no timer running: the test runs the periods
    // itself with Tick. The position is at the start with the lead-in.
    void PlayByHand()
    {
        player->Play();
        player->Pause();
        player->Rewind();
        ProcessPostedMessages();
        ClearRecordedMidiMessages();
        log.clear();
    }

    // One period of the 10 ms timer, its messages delivered.
    void Tick(int periods = 1)
    {
        for (int i = 0; i < periods; ++i) {
            TimerEvent(0, 0, reinterpret_cast<DWORD_PTR>(&player->ControlRecord()), 0, 0);
            ProcessPostedMessages();
        }
    }
    void SkipLeadIn() { Tick(50); }

    static std::string Num(double v)
    {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        return s;
    }
    void Log(const std::string& e) { log.push_back(e); }

    std::unique_ptr<TMidiPlayer> player;
    std::vector<std::string> log;
    std::vector<std::string> boxes;

private:
    MessageBoxHandler previousBox_;
};

inline TMidiEventRec Ev(std::int32_t time, std::uint8_t status, std::uint8_t d1 = 0,
                        std::uint16_t d2 = 0, std::int32_t value = 0)
{
    return TMidiEventRec{time, status, d1, d2, value};
}

} // namespace tcr::test
