// The built-in synthesizer: FluidSynth with a General MIDI soundfont.
//
// The soundfont is $TCR95_SOUNDFONT when that names a readable file, else
// the first of the usual places that exists (Debian's timgm6mb-soundfont,
// /usr/share/sounds/sf2/TimGM6mb.sf2, then the other common General MIDI
// soundfonts). Played through the first of FluidSynth's audio drivers that
// opens: PulseAudio (which PipeWire desktops also serve), ALSA, JACK; never
// the "file" driver. The MIDI output devices -1 and 0 play on it; the
// offline form renders into a buffer for tests. The audio output rests
// after five seconds without a sounding voice or a message and opens again
// at the next message (AudioRest.h). FluidSynth itself is loaded by the
// first Create, not when the program starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/WinTypes.h"

namespace tcr {

// The soundfont that the synthesizer will load; empty when there is none.
std::string FindSoundFont();

class BuiltinSynth {
public:
    // Loads the soundfont and, with audio, opens the first audio driver that
    // works. Returns nullptr and sets error (MIDIERR_NOSYNTH when FluidSynth
    // cannot be loaded, MIDIERR_NOSOUNDFONT, MIDIERR_NOAUDIO, MMSYSERR_NOMEM)
    // when that fails.
    static std::unique_ptr<BuiltinSynth> Create(bool withAudio, MMRESULT& error,
                                                double sampleRate = 44100.0);
    ~BuiltinSynth();
    BuiltinSynth(const BuiltinSynth&) = delete;
    BuiltinSynth& operator=(const BuiltinSynth&) = delete;

    // One short message (status in the low byte). Any thread.
    void ShortMsg(DWORD msg);
    // All Sound Off (controller 120) on every channel, as the Stop button
    // sends it, silences the reverb and chorus as well, at once; the next
    // note brings them back.
    //
    // A MIDI byte stream: channel messages (running status allowed), system
    // exclusive (to fluid_synth_sysex; the universal Master Volume sets the
    // synthesizer's gain), the rest ignored. Any thread.
    void Bytes(const std::uint8_t* data, std::size_t length);
    // Every note on every channel silenced at once, with the effects' tail,
    // sustain released.
    void Reset();

    // Offline only (created without audio): renders frames of stereo audio
    // into left and right.
    void Render(float* left, float* right, std::size_t frames);

    // The audio driver that opened ("pulseaudio", "alsa", "jack"), or empty
    // offline.
    const std::string& AudioDriver() const;
    const std::string& SoundFont() const;

    struct Impl;

private:
    explicit BuiltinSynth(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace tcr
