// The built-in synthesizer on FluidSynth, and the synthesizer as a device.
//
// FluidSynth is loaded when a synthesizer is first made, not at program
// start: with its audio drivers it pulls in some sixty libraries (PulseAudio,
// JACK, SDL, X11, ...), which a program that only reads songs never needs.
#include "platform/midi/Synth.h"

#include <fluidsynth.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/core/SharedLibrary.h"
#include "platform/midi/AudioRest.h"
#include "platform/midi/DeviceImpl.h"
#include "platform/midi/MidiDevices.h"

#ifndef TCR95_FLUIDSYNTH_SONAME
#define TCR95_FLUIDSYNTH_SONAME "libfluidsynth.so.3"
#endif

namespace tcr {
namespace {

// The FluidSynth functions the synthesizer calls.
#define TCR_FLUID_FUNCTIONS(X)                                                                     \
    X(fluid_set_log_function) X(new_fluid_settings) X(delete_fluid_settings)                       \
    X(fluid_settings_setnum) X(fluid_settings_setint) X(fluid_settings_setstr) X(new_fluid_synth) \
    X(delete_fluid_synth) X(fluid_synth_sfload) X(new_fluid_audio_driver)                          \
    X(delete_fluid_audio_driver) X(fluid_synth_noteon) X(fluid_synth_noteoff)                      \
    X(fluid_synth_key_pressure) X(fluid_synth_cc) X(fluid_synth_program_change)                    \
    X(fluid_synth_channel_pressure) X(fluid_synth_pitch_bend) X(fluid_synth_system_reset)         \
    X(fluid_synth_set_gain) X(fluid_synth_sysex) X(fluid_synth_all_sounds_off)                     \
    X(fluid_synth_write_float) X(fluid_synth_get_active_voice_count)

// The effect levels came with FluidSynth 2.2; without them the reverb and
// chorus ring out after an All Sound Off.
#define TCR_FLUID_OPTIONAL_FUNCTIONS(X)                                                            \
    X(fluid_synth_get_reverb_group_level) X(fluid_synth_set_reverb_group_level)                   \
    X(fluid_synth_get_chorus_group_level) X(fluid_synth_set_chorus_group_level)

struct FluidApi {
#define TCR_FLUID_POINTER(name) decltype(&::name) name = nullptr;
    TCR_FLUID_FUNCTIONS(TCR_FLUID_POINTER)
    TCR_FLUID_OPTIONAL_FUNCTIONS(TCR_FLUID_POINTER)
#undef TCR_FLUID_POINTER
    bool HasEffectLevels() const
    {
        return fluid_synth_get_reverb_group_level && fluid_synth_set_reverb_group_level &&
               fluid_synth_get_chorus_group_level && fluid_synth_set_chorus_group_level;
    }
};

// FluidSynth's functions, loaded on the first call; nullptr when the library
// or one of the functions is missing (the reason went to standard error).
const FluidApi* Fluid()
{
    static FluidApi api;
    static const FluidApi* loaded = [] () -> const FluidApi* {
        static SharedLibrary lib;
        // The name the build was linked against first, then the other
        // versions whose interface is the same for the calls above.
        bool ok = lib.Open({TCR95_FLUIDSYNTH_SONAME, "libfluidsynth.so.3", "libfluidsynth.so.2"});
#define TCR_FLUID_RESOLVE(name) ok = ok && lib.Resolve(api.name, #name);
        TCR_FLUID_FUNCTIONS(TCR_FLUID_RESOLVE)
#undef TCR_FLUID_RESOLVE
        if (ok) {
#define TCR_FLUID_RESOLVE_OPTIONAL(name) lib.Resolve(api.name, #name);
            TCR_FLUID_OPTIONAL_FUNCTIONS(TCR_FLUID_RESOLVE_OPTIONAL)
#undef TCR_FLUID_RESOLVE_OPTIONAL
        }
        if (!ok) {
            std::fprintf(stderr, "Built-in synthesizer: FluidSynth is not available (%s)\n",
                         lib.Error().c_str());
            return nullptr;
        }
        return &api;
    }();
    return loaded;
}

// FluidSynth reports through its log; the messages would only clutter the
// terminal (every audio driver that does not open says so). The last error
// is kept and printed when the synthesizer cannot open at all.
std::mutex g_logLock;
std::string g_lastFluidError;

void FluidLog(int level, const char* message, void*)
{
    if (level <= FLUID_ERR && message) {
        std::lock_guard guard(g_logLock);
        g_lastFluidError = message;
    }
}

void QuietFluid(const FluidApi& fl)
{
    static std::once_flag once;
    std::call_once(once, [&fl] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fl.fluid_set_log_function(level, FluidLog, nullptr);
    });
}

constexpr double kGain = 0.4; // full master volume
// The audio output rests after this long without a sounding voice or a
// message, and opens again at the next message.
constexpr std::chrono::seconds kRestAfter{5};

bool Readable(const std::string& path)
{
    return !path.empty() && ::access(path.c_str(), R_OK) == 0;
}

} // namespace

std::string FindSoundFont()
{
    if (const char* env = std::getenv("TCR95_SOUNDFONT"); env && Readable(env))
        return env;
    static const char* const places[] = {
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/soundfonts/default.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/soundfonts/FluidR3_GM.sf2",
        "/usr/share/sounds/sf3/default-GM.sf3",
        "/usr/share/sounds/sf3/MuseScore_General.sf3",
        "/usr/local/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/local/share/soundfonts/default.sf2",
    };
    for (const char* place : places)
        if (Readable(place))
            return place;
    return {};
}

struct BuiltinSynth::Impl {
    explicit Impl(const FluidApi& api) : fl(api) {}
    const FluidApi& fl;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* audio = nullptr; // opened and closed by rest while it runs
    std::unique_ptr<AudioRest> rest;       // with audio only
    std::string driver;
    std::string soundFont;

    // All Sound Off means silence now, but the reverb and chorus would ring
    // on for most of a second. Once every channel has been told (the Stop
    // button does so), their output levels go to 0, which also empties
    // them, and come back with the next note.
    double reverbLevel = 0, chorusLevel = 0; // as the soundfont loaded
    std::atomic<std::uint32_t> soundOff{0};  // a bit per channel since its last note
    std::atomic<bool> effectsMuted{false};

    void SoundOff(int chan)
    {
        const std::uint32_t all = 0xFFFF;
        if ((soundOff.fetch_or(1u << chan) | (1u << chan)) == all && !effectsMuted.exchange(true))
            SetEffectLevels(0, 0);
    }
    void NoteOn(int chan)
    {
        soundOff.fetch_and(~(1u << chan));
        if (effectsMuted.exchange(false))
            SetEffectLevels(reverbLevel, chorusLevel);
    }
    void SetEffectLevels(double reverb, double chorus)
    {
        if (!fl.HasEffectLevels())
            return;
        fl.fluid_synth_set_reverb_group_level(synth, -1, reverb);
        fl.fluid_synth_set_chorus_group_level(synth, -1, chorus);
    }

    ~Impl()
    {
        rest.reset(); // stops the keeper: audio is ours again
        if (audio)
            fl.delete_fluid_audio_driver(audio); // first: it calls into the synth
        if (synth)
            fl.delete_fluid_synth(synth);
        if (settings)
            fl.delete_fluid_settings(settings);
    }
};

BuiltinSynth::BuiltinSynth(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
BuiltinSynth::~BuiltinSynth() = default;

std::unique_ptr<BuiltinSynth> BuiltinSynth::Create(bool withAudio, MMRESULT& error,
                                                   double sampleRate)
{
    error = MMSYSERR_NOERROR;
    const FluidApi* api = Fluid();
    if (!api) {
        error = MIDIERR_NOSYNTH;
        return nullptr;
    }
    const FluidApi& fl = *api;
    QuietFluid(fl);
    auto impl = std::make_unique<Impl>(fl);
    impl->soundFont = FindSoundFont();
    if (impl->soundFont.empty()) {
        error = MIDIERR_NOSOUNDFONT;
        return nullptr;
    }
    impl->settings = fl.new_fluid_settings();
    if (!impl->settings) {
        error = MMSYSERR_NOMEM;
        return nullptr;
    }
    fl.fluid_settings_setnum(impl->settings, "synth.sample-rate", sampleRate);
    fl.fluid_settings_setnum(impl->settings, "synth.gain", kGain);
    fl.fluid_settings_setint(impl->settings, "synth.threadsafe-api", 1);
    // A synthesizer of its own: no MIDI driver, no shell, no server.
    fl.fluid_settings_setint(impl->settings, "synth.lock-memory", 0);
    impl->synth = fl.new_fluid_synth(impl->settings);
    if (!impl->synth) {
        error = MMSYSERR_NOMEM;
        return nullptr;
    }
    if (fl.fluid_synth_sfload(impl->synth, impl->soundFont.c_str(), 1) == FLUID_FAILED) {
        error = MIDIERR_NOSOUNDFONT;
        return nullptr;
    }
    if (fl.HasEffectLevels()) {
        fl.fluid_synth_get_reverb_group_level(impl->synth, -1, &impl->reverbLevel);
        fl.fluid_synth_get_chorus_group_level(impl->synth, -1, &impl->chorusLevel);
    }
    if (withAudio) {
        // A JACK attempt must not start a JACK server of its own.
        ::setenv("JACK_NO_START_SERVER", "1", 0);
        mididev::QuietAlsaErrors();
        for (const char* driver : {"pulseaudio", "alsa", "jack"}) {
            if (fl.fluid_settings_setstr(impl->settings, "audio.driver", driver) != FLUID_OK)
                continue; // not built into this FluidSynth
            impl->audio = fl.new_fluid_audio_driver(impl->settings, impl->synth);
            if (impl->audio) {
                impl->driver = driver;
                break;
            }
        }
        if (!impl->audio) {
            std::lock_guard guard(g_logLock);
            std::fprintf(stderr, "Built-in synthesizer: no audio output (%s)\n",
                         g_lastFluidError.c_str());
            error = MIDIERR_NOAUDIO;
            return nullptr;
        }
        // The settings keep the driver that opened, for the reopening.
        Impl* i = impl.get();
        impl->rest = std::make_unique<AudioRest>(
            AudioRest::Hooks{
                [i] { return (i->audio = i->fl.new_fluid_audio_driver(i->settings, i->synth)) != nullptr; },
                [i] {
                    i->fl.delete_fluid_audio_driver(i->audio);
                    i->audio = nullptr;
                },
                [i] { return i->fl.fluid_synth_get_active_voice_count(i->synth); }},
            kRestAfter);
    }
    return std::unique_ptr<BuiltinSynth>(new BuiltinSynth(std::move(impl)));
}

void BuiltinSynth::ShortMsg(DWORD msg)
{
    const FluidApi& fl = impl_->fl;
    if (impl_->rest)
        impl_->rest->Activity();
    fluid_synth_t* s = impl_->synth;
    const int status = static_cast<int>(msg & 0xFF);
    const int chan = status & 0x0F;
    const int d1 = static_cast<int>((msg >> 8) & 0x7F);
    const int d2 = static_cast<int>((msg >> 16) & 0x7F);
    switch (status & 0xF0) {
    case 0x80:
        fl.fluid_synth_noteoff(s, chan, d1);
        break;
    case 0x90:
        if (d2 == 0) {
            fl.fluid_synth_noteoff(s, chan, d1);
        } else {
            impl_->NoteOn(chan);
            fl.fluid_synth_noteon(s, chan, d1, d2);
        }
        break;
    case 0xA0:
        fl.fluid_synth_key_pressure(s, chan, d1, d2);
        break;
    case 0xB0:
        fl.fluid_synth_cc(s, chan, d1, d2);
        if (d1 == 120)
            impl_->SoundOff(chan);
        break;
    case 0xC0:
        fl.fluid_synth_program_change(s, chan, d1);
        break;
    case 0xD0:
        fl.fluid_synth_channel_pressure(s, chan, d1);
        break;
    case 0xE0:
        fl.fluid_synth_pitch_bend(s, chan, d1 | (d2 << 7));
        break;
    default:
        if (status == 0xFF)
            fl.fluid_synth_system_reset(s);
        break;
    }
}

void BuiltinSynth::Bytes(const std::uint8_t* data, std::size_t length)
{
    const FluidApi& fl = impl_->fl;
    if (impl_->rest)
        impl_->rest->Activity();
    mididev::SplitMidiBytes(
        data, length, [this](DWORD msg) { ShortMsg(msg); },
        [this, &fl](const std::uint8_t* sysex, std::size_t n) {
            // FluidSynth leaves out the universal Master Volume
            // (F0 7F dev 04 01 ll mm F7): it becomes the synthesizer's gain.
            if (n == 8 && sysex[1] == 0x7F && sysex[3] == 0x04 && sysex[4] == 0x01) {
                const double level = (sysex[6] * 128 + sysex[5]) / 16383.0;
                fl.fluid_synth_set_gain(impl_->synth, static_cast<float>(kGain * level));
                return;
            }
            // Without the F0 and F7 that frame it.
            if (n > 2)
                fl.fluid_synth_sysex(impl_->synth, reinterpret_cast<const char*>(sysex + 1),
                                  static_cast<int>(n - 2), nullptr, nullptr, nullptr, 0);
        });
}

void BuiltinSynth::Reset()
{
    const FluidApi& fl = impl_->fl;
    if (impl_->rest)
        impl_->rest->Activity();
    fl.fluid_synth_all_sounds_off(impl_->synth, -1);
    for (int chan = 0; chan < 16; ++chan) {
        fl.fluid_synth_cc(impl_->synth, chan, 64, 0);
        fl.fluid_synth_cc(impl_->synth, chan, 66, 0);
        impl_->SoundOff(chan);
    }
}

void BuiltinSynth::Render(float* left, float* right, std::size_t frames)
{
    const FluidApi& fl = impl_->fl;
    if (impl_->rest)
        return; // plays through its audio output
    constexpr std::size_t kChunk = 4096;
    while (frames > 0) {
        const std::size_t n = frames < kChunk ? frames : kChunk;
        fl.fluid_synth_write_float(impl_->synth, static_cast<int>(n), left, 0, 1, right, 0, 1);
        left += n;
        right += n;
        frames -= n;
    }
}

const std::string& BuiltinSynth::AudioDriver() const
{
    return impl_->driver;
}

const std::string& BuiltinSynth::SoundFont() const
{
    return impl_->soundFont;
}

// ---------------------------------------------------------------------------
// The synthesizer as output device 0 (and the mapper's target). One open at
// a time: a second open is refused as "already in use".
namespace mididev {
namespace {

std::atomic<bool> g_synthOpen{false};

class SynthOutput final : public OutDevice {
public:
    explicit SynthOutput(std::unique_ptr<BuiltinSynth> synth) : synth_(std::move(synth)) {}
    ~SynthOutput() override { g_synthOpen.store(false, std::memory_order_release); }

    MMRESULT ShortMsg(DWORD msg) override
    {
        synth_->ShortMsg(msg);
        return MMSYSERR_NOERROR;
    }
    MMRESULT LongMsg(MIDIHDR* hdr, bool& done) override
    {
        synth_->Bytes(reinterpret_cast<const std::uint8_t*>(hdr->lpData), hdr->dwBufferLength);
        done = true;
        return MMSYSERR_NOERROR;
    }
    MMRESULT Reset() override
    {
        synth_->Reset();
        return MMSYSERR_NOERROR;
    }

private:
    std::unique_ptr<BuiltinSynth> synth_;
};

void ListSynthOutputs(std::vector<DeviceInfo>& devices)
{
    devices.push_back({"Built-in Synthesizer", 0, 0, MOD_SWSYNTH, 256, 256, MIDICAPS_VOLUME});
}

std::unique_ptr<OutDevice> OpenSynthOutput(const DeviceInfo&, OutSink&, HMIDIOUT, MMRESULT& error)
{
    if (g_synthOpen.exchange(true, std::memory_order_acq_rel)) {
        error = MMSYSERR_ALLOCATED;
        return nullptr;
    }
    auto synth = BuiltinSynth::Create(true, error);
    if (!synth) {
        g_synthOpen.store(false, std::memory_order_release);
        return nullptr;
    }
    return std::make_unique<SynthOutput>(std::move(synth));
}

} // namespace

const DeviceKind kSynthKind = {"synth", &ListSynthOutputs, nullptr, &OpenSynthOutput, nullptr, nullptr};

} // namespace mididev
} // namespace tcr
