// The MIDI options dialog's rules, free of widgets: the names of the drum
// map's rows and the limits of the values typed into the dialog.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tcr {

// Column 0 of the drum map's row for a note: "38: Snare Drum 1", and
// "12: undefined" outside the General MIDI drum notes 27 to 88.
std::string DrumRowText(int note);

// A number typed into a field, limited to lo..hi: the old value when the
// field is empty or holds no digits, the nearest limit when the number lies
// outside. Digits are read from the start; anything after them is ignored.
int LimitedValue(std::string_view text, int old, int lo, int hi);

// A note, velocity or drum map entry: 0..127.
inline std::uint8_t MidiDataValue(std::string_view text, int old)
{
    return static_cast<std::uint8_t>(LimitedValue(text, old < 0 ? 0 : old > 127 ? 127 : old, 0, 127));
}

// The note of a Note On input message (status 0x90 to 0x9F, any velocity,
// any channel), or -1 for any other message.
int NoteOnNumber(std::int32_t message);

} // namespace tcr
