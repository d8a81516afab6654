// The mixer window's rules, free of widgets: the names of the program
// groups and drum kits, what the three master bars mean, and the per-song
// memory that Store writes into a record and Recall reads back.
#pragma once

#include <cstdint>
#include <string>

namespace tcr {

class TMidiFile;

// The text of a channel's cell in the program strip: the melodic group of
// the program (8 programs each) or, on the drum channel, its drum kit
// ("Tr808" for 25, "Std" from 57 up). Empty for a program outside 0..127.
std::string ProgramGroupText(int program, bool drumChannel);

// The master bars. Volume: position 0 (the top) is volume 127.
int VolumeFromBar(int position);
int VolumeBarPosition(int volume);
// Tempo scale: position 25..200 is 200..25 percent; the bar's own value,
// before the snap.
int TempoFromBar(int position);
int TempoBarPosition(int tempo);
// The scale played: between 90 and 110 percent (both excluded) it snaps to
// 100.
int SnappedTempo(int tempo);
// "105%" shows as "100%".
std::string TempoScaleText(int snappedTempo);
// Transposition: position p is -p semitones, shown signed with two
// digits: "+00", "+05", "-12".
int TransposeFromBar(int position);
std::string TransposeText(int position);

// The bars' limits.
constexpr int kVolumeBarMin = 0, kVolumeBarMax = 127;
constexpr int kTempoBarMin = 25, kTempoBarMax = 200, kTempoBarDefault = 125;
constexpr int kTransposeBarMin = -24, kTransposeBarMax = 24;

// The mixer settings a song keeps in its record.
struct TMixerMemory {
    std::uint16_t Channels = 0xFFFF; // bit n set: channel n plays
    int Transpose = 0;               // semitones
    int Tempo = 100;                 // percent, before the snap
    int Volume = 127;                // 0..127

    bool operator==(const TMixerMemory&) const = default;
};

// A record's memory as Recall applies it: the transposition limited to
// -24..24, the tempo to 25..200 and the volume to 0..127, so a damaged
// catalogue never hands the player a data byte above 127.
TMixerMemory RecalledMemory(const TMidiFile& record);
// Store: the memory into the record's fields.
void StoreMemory(const TMixerMemory& memory, TMidiFile& record);

} // namespace tcr
