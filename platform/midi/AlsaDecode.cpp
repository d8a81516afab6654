/*
 * Turns one sequencer event into up to two packed MIDI messages. The event type selects a case,
 * which takes its values from the note or the control part of the event and has Pack assemble
 * status and data bytes. It keeps no state between calls, and the caller may read only as many
 * entries of the array as the returned count says.
 */
#include "platform/midi/AlsaDecode.h"

namespace tcr::mididev {
namespace {

// Masks each data byte to seven bits, so callers can pass a wider value unmasked and get its low
// half.
DWORD Pack(unsigned status, unsigned d1 = 0, unsigned d2 = 0)
{
    return (status & 0xFF) | ((d1 & 0x7F) << 8) | ((d2 & 0x7F) << 16);
}

} // namespace

int PackSeqEvent(const snd_seq_event_t& ev, DWORD (&msgs)[2])
{
    // The event data is a union: ch is meaningful only for note events and cch only for control
    // events, so each case must use the matching one.
    const unsigned ch = ev.data.note.channel & 0x0F;
    const unsigned cch = ev.data.control.channel & 0x0F;
    switch (ev.type) {
    case SND_SEQ_EVENT_NOTEON:
        msgs[0] = Pack(0x90 | ch, ev.data.note.note, ev.data.note.velocity);
        return 1;
    case SND_SEQ_EVENT_NOTEOFF:
        msgs[0] = Pack(0x80 | ch, ev.data.note.note, ev.data.note.velocity);
        return 1;
    case SND_SEQ_EVENT_KEYPRESS:
        msgs[0] = Pack(0xA0 | ch, ev.data.note.note, ev.data.note.velocity);
        return 1;
    case SND_SEQ_EVENT_CONTROLLER:
        msgs[0] = Pack(0xB0 | cch, ev.data.control.param, static_cast<unsigned>(ev.data.control.value));
        return 1;
    case SND_SEQ_EVENT_CONTROL14: {
        const unsigned param = ev.data.control.param;
        const auto value = static_cast<unsigned>(ev.data.control.value);
        // Only controllers 0 to 31 have a partner 32 higher for the low half; for the others just
        // the low seven bits of the value are sent.
        if (param >= 32) {
            msgs[0] = Pack(0xB0 | cch, param, value);
            return 1;
        }
        // High half first: controller 7 with value 1000 becomes controller 7 with 7, then
        // controller 39 with 104.
        msgs[0] = Pack(0xB0 | cch, param, value >> 7);
        msgs[1] = Pack(0xB0 | cch, param + 32, value);
        return 2;
    }
    case SND_SEQ_EVENT_PGMCHANGE:
        msgs[0] = Pack(0xC0 | cch, static_cast<unsigned>(ev.data.control.value));
        return 1;
    case SND_SEQ_EVENT_CHANPRESS:
        msgs[0] = Pack(0xD0 | cch, static_cast<unsigned>(ev.data.control.value));
        return 1;
    case SND_SEQ_EVENT_PITCHBEND: {
        // The event's bend is centred on 0; adding 8192 makes it unsigned, so the centre gives
        // data bytes 0 and 64.
        const auto raw = static_cast<unsigned>(ev.data.control.value + 8192);
        msgs[0] = Pack(0xE0 | cch, raw, raw >> 7);
        return 1;
    }
    case SND_SEQ_EVENT_QFRAME:
        msgs[0] = Pack(0xF1, static_cast<unsigned>(ev.data.control.value));
        return 1;
    case SND_SEQ_EVENT_SONGPOS: {
        const auto pos = static_cast<unsigned>(ev.data.control.value);
        // Low half first, unlike the controller pair above: position 300 gives 44, then 2.
        msgs[0] = Pack(0xF2, pos, pos >> 7);
        return 1;
    }
    case SND_SEQ_EVENT_SONGSEL:
        msgs[0] = Pack(0xF3, static_cast<unsigned>(ev.data.control.value));
        return 1;
    case SND_SEQ_EVENT_TUNE_REQUEST: msgs[0] = 0xF6; return 1;
    case SND_SEQ_EVENT_CLOCK: msgs[0] = 0xF8; return 1;
    case SND_SEQ_EVENT_START: msgs[0] = 0xFA; return 1;
    case SND_SEQ_EVENT_CONTINUE: msgs[0] = 0xFB; return 1;
    case SND_SEQ_EVENT_STOP: msgs[0] = 0xFC; return 1;
    case SND_SEQ_EVENT_SENSING: msgs[0] = 0xFE; return 1;
    case SND_SEQ_EVENT_RESET: msgs[0] = 0xFF; return 1;
    // msgs is left untouched here.
    default:
        return 0;
    }
}

} // namespace tcr::mididev
