// ALSA sequencer events back into packed short messages, as the input
// callback receives them. Inside the MIDI device layer.
#pragma once

#include <alsa/asoundlib.h>

#include "platform/core/WinTypes.h"

namespace tcr::mididev {

// Packs the event into msgs (status in the low byte, then the data bytes)
// and returns how many messages it makes: 0 for events that are not short
// MIDI messages (system exclusive, port announcements), 2 for a 14-bit
// controller (its MSB and LSB controllers). Note-on velocity 0 stays a
// note-on; pitch bend comes back as its raw two 7-bit halves.
int PackSeqEvent(const snd_seq_event_t& ev, DWORD (&msgs)[2]);

} // namespace tcr::mididev
