// The ALSA sequencer ports as MIDI devices.
#include "platform/midi/DeviceImpl.h"

namespace tcr::mididev {

std::vector<SeqPort> SeqOutputPorts()
{
    return {};
}

std::vector<SeqPort> SeqInputPorts()
{
    return {};
}

std::unique_ptr<OutDevice> OpenSeqOutput(const SeqPort&, MMRESULT& error)
{
    error = MIDIERR_NOSEQUENCER;
    return nullptr;
}

std::unique_ptr<InDevice> OpenSeqInput(const SeqPort&, InSink&, MMRESULT& error)
{
    error = MIDIERR_NOSEQUENCER;
    return nullptr;
}

} // namespace tcr::mididev
