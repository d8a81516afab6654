// The player panel's rules, free of widgets and of the player: which reset
// a song start sends, when the metronome clicks, which file an entry reads
// (the drive alias), and how the lyrics are written to a text file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tcr {

// The resets a song start sends, in order. Channel stands for the reset of
// the sixteen channels.
enum class SongReset { Channel, GM, GS, XG };

// By the reset mode: 0 by the file's own kind (channel resets for a file
// that is neither GM, GS nor XG, else one reset per kind in the order GM,
// GS, XG); 1 by the synthesizer type (0 channel, 1 GM, 2 GS, 3 XG, other
// none); 2 channel resets; 3, 4 and any other mode none.
std::vector<SongReset> ResetsAtStart(int resetMode, int synth, bool isGM, bool isGS, bool isXG);
// Reset Synth in the Midi menu: by the synthesizer type alone.
std::vector<SongReset> ResetsForSynth(int synth);

// Whether the metronome clicks: when 0 always, when 1 only while the drum
// channel is switched off, otherwise never.
bool MetronomeOn(int metroWhen, bool drumChannelOn);

// Bank-select MSB messages are dropped for a file that is not XG on an XG
// synthesizer (type 3).
bool MuteMSBBankFor(bool fileIsXG, int synth);

// The file an entry is read from: when the alias is on and the name's first
// character is exactly From, that character becomes To.
std::string AliasedFileName(std::string fileName, bool driveAlias, int driveFrom, int driveTo);

// "The file <name> could not be loaded\rbecause of an error: <error>\r\r
// Check if the file is ok and available at the specified path."
std::string LoadErrorText(const std::string& fileName, const std::string& errorName);

// The lyric bytes as a text file: bytes from 32 up, CR and LF are kept,
// other control bytes dropped, and a CR that no LF follows gets one.
std::string LyricFileText(const std::uint8_t* data, std::size_t length);
// The proposed name of the lyric file: the song's file name without folder
// and without its last four characters (".mid", ".kar").
std::string LyricFileName(std::string_view songFile);

} // namespace tcr
