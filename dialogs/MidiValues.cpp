// Drum names and value limits of the MIDI options dialog.
#include "dialogs/MidiValues.h"

namespace tcr {

namespace {
// The note number of the first name below; the names follow in note order without gaps, so a
// name's index is its note minus 27.
constexpr int kFirstDrum = 27;
constexpr const char* kDrumNames[] = {
    "High Q",          "Slap",            "Scratch Push",    "Scratch Pull",   "Sticks",
    "Square Click",    "Metronome Click", "Metronome Bell",  "Kick Drum 2",    "Kick Drum 1",
    "Side Stick",      "Snare Drum 1",    "Hand Clap",       "Snare Drum 2",   "Low Tom 2",
    "Closed HiHat",    "Low Tom 1",       "Pedal HiHat",     "Mid Tom 2",      "Open HiHat",
    "Mid Tom 1",       "Hi Tom 2",        "Crash Cymbal 1",  "Hi Tom 1",       "Ride Cymbal 1",
    "Chinese Cymbal",  "Ride Bell",       "Tambourine",      "Splash Cymbal",  "Cowbell",
    "Crash Cymbal 2",  "Vibra - slap",    "Ride Cymbal 2",   "High Bongo",     "Low Bongo",
    "Mute High Conga", "Open High Conga", "Low Conga",       "High Timbale",   "Low Timbale",
    "High Agogo",      "Low Agogo",       "Cabasa",          "Maracas",        "Short Hi Whistle",
    "Long Low Whistle", "Short Guiro",    "Long Guiro",      "Claves",         "High Wood Block",
    "Low Wood Block",  "Mute Cuica",      "Open Cuica",      "Mute Triangle",  "Open Triangle",
    "Shaker",          "Jingle Bell",     "Bell Tree",       "Castanets",      "Mute Surdo",
    "Open Surdo",      "Applause",
};
constexpr int kDrumCount = sizeof kDrumNames / sizeof kDrumNames[0];
// With 62 names the last note is 27 + 62 - 1 = 88. A name added or dropped stops the build here,
// but two swapped names would go unnoticed.
static_assert(kFirstDrum + kDrumCount - 1 == 88);
} // namespace

// Note 38 gives index 11, "Snare Drum 1"; note 12 gives -15 and so "undefined".
std::string DrumRowText(int note)
{
    const int i = note - kFirstDrum;
    return std::to_string(note) + ": " + (i >= 0 && i < kDrumCount ? kDrumNames[i] : "undefined");
}

int LimitedValue(std::string_view text, int old, int lo, int hi)
{
    std::size_t p = 0;
    while (p < text.size() && text[p] == ' ')
        ++p;
    long long v = 0;
    bool digits = false;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
        digits = true;
        // Stops growing at seven digits, so a long input cannot overflow, while the loop still
        // consumes the rest. Limits must stay below 1000000 for the result to be right.
        if (v < 1000000)
            v = v * 10 + (text[p] - '0');
    }
    // Tells an empty field from a typed 0. "-5" also ends here, as the sign is no digit.
    if (!digits)
        return old;
    return static_cast<int>(v < lo ? lo : v > hi ? hi : v);
}

int NoteOnNumber(std::int32_t message)
{
    const auto status = static_cast<std::uint8_t>(message & 0xFF);
    if ((status & 0xF0) != 0x90)
        return -1;
    // The status is the lowest byte and the note the next: 0x643C90 gives 0x3C, note 60. The mask
    // keeps the result within 0..127, so callers can use it as a row.
    return (message >> 8) & 0x7F;
}

} // namespace tcr
