// Channel reset, master volume, transposition and channel switches. The
// GM, GS and XG resets are beside their recognisers (PlayerMessages.cpp).
#include "midi/Midiplay.h"

#include <algorithm>

namespace tcr {

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// Controller and value pairs of the channel reset, in sending order.
constexpr std::uint8_t ChannelResetControllers[26][2] = {
    {120, 0},   // all sound off
    {121, 0},   // reset all controllers
    {123, 0},   // all notes off
    {7, 100},   // channel volume
    {10, 64},   // pan, centre
    {11, 127},  // expression
    {64, 0},    // sustain off
    {65, 0},    // portamento off
    {66, 0},    // sostenuto off
    {67, 0},    // soft pedal off
    {71, 64},   // harmonic content
    {72, 64},   // release time
    {73, 64},   // attack time
    {74, 64},   // brightness
    {91, 40},   // reverb depth
    {93, 0},    // chorus depth
    {94, 0},    // effects 4 depth
    {99, 127},  // NRPN MSB
    {98, 127},  // NRPN LSB: null parameter
    {100, 0},   // RPN LSB
    {101, 0},   // RPN MSB: pitch-bend sensitivity
    {6, 2},     // data entry: 2 semitones
    {100, 127}, // RPN LSB
    {101, 127}, // RPN MSB: null parameter
    {1, 0},     // modulation
    {124, 0},   // omni off
};
constexpr int DrumChannelForTuning = 9; // MIDI channel 10
} // namespace

void TMidiPlayer::ResetChannel(int Channel)
{
    if (Channel < 0 || Channel > 15)
        return;
    const auto status = std::uint8_t(0xB0 + Channel);
    std::uint8_t message[26 * 3];
    for (int i = 0; i < 26; ++i) {
        message[i * 3] = status;
        message[i * 3 + 1] = ChannelResetControllers[i][0];
        message[i * 3 + 2] = ChannelResetControllers[i][1];
    }
    SendLong(message, sizeof message);
    SendShort(std::uint8_t(0xC0 + Channel), 0, 0);
    if (OnReset)
        OnReset(this, mmChannel);
}

void TMidiPlayer::SetVolume(std::uint8_t Value)
{
    if (Value == Control->Volume.load(relaxed))
        return;
    Control->Volume.store(Value, relaxed);
    SendMasterVolume(Value);
}

void TMidiPlayer::SendMasterVolume(std::uint8_t Value)
{
    // Without a synthesizer the device stays at full volume and the timer
    // lowers the note velocities instead. A value above 127 would end the
    // message early: the data byte holds at most 127.
    const std::uint8_t vv = Control->SynthFlag.load(relaxed) ? std::min<std::uint8_t>(Value, 127) : 127;
    const std::uint8_t message[] = {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, vv, 0xF7};
    SendLong(message, sizeof message);
}

void TMidiPlayer::SetTranspose(int Value)
{
    if (Value == Control->Transpose.load(relaxed))
        return;
    Control->Transpose.store(Value, relaxed);
    if (Control->SynthFlag.load(relaxed) && Control->Out.load(relaxed) != 0)
        SendCoarseTuning(Value);
    else
        NotesOffSweep();
}

void TMidiPlayer::SendCoarseTuning(int Value)
{
    // Coarse tuning (registered parameter 0002); 64 is no shift. A value
    // beyond what a data byte holds is sent as the nearest one.
    const auto data = static_cast<std::uint8_t>(std::clamp(Value + 64, 0, 127));
    for (int ch = 0; ch < 16; ++ch) {
        if (ch == DrumChannelForTuning)
            continue;
        const auto status = std::uint8_t(0xB0 + ch);
        SendDirect(status, 101, 0);
        SendDirect(status, 100, 2);
        SendDirect(status, 6, data);
        SendDirect(status, 101, 127);
        SendDirect(status, 100, 127);
    }
}

void TMidiPlayer::ResendVolumeAndTranspose()
{
    // A reset has put the synthesizer's master volume and coarse tuning back
    // to full and none; the player's own values go out again. Without a
    // synthesizer the timer applies them to the notes, so nothing is lost.
    if (!Control->SynthFlag.load(relaxed))
        return;
    const std::uint8_t volume = Control->Volume.load(relaxed);
    if (volume != 127)
        SendMasterVolume(volume);
    const int transpose = Control->Transpose.load(relaxed);
    if (transpose != 0 && Control->Out.load(relaxed) != 0)
        SendCoarseTuning(transpose);
}

bool TMidiPlayer::ChannelOn(int Index) const
{
    if (Index < 0 || Index > 15)
        return false;
    return Control->ChannelOn[Index].load(relaxed);
}

void TMidiPlayer::SetChannelOn(int Index, bool Value)
{
    if (Index < 0 || Index > 15)
        throw EMidiPlayer("channel index out of bounds");
    Control->ChannelOn[Index].store(Value, relaxed);
    const auto status = std::uint8_t(0xB0 + Index);
    SendDirect(status, 123, 0);
    SendDirect(status, 64, 0);
    SendDirect(status, 66, 0);
}

} // namespace tcr
