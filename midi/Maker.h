// Song maker and title rules: the table of key phrases by which commercial
// MIDI files name the studio, publisher or sequencer program that made them,
// and the file-name rule of one publisher. TMidiPlayer::GetMaker, GetTitle
// and MatchMaker (Maker.cpp) apply them to a loaded song.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tcr {

struct TMakerPair {
    const char* Key;  // lower case, at most 14 characters, matched as a substring
    const char* Name; // display name, at most 19 characters
};

constexpr int MakerTableSize = 62;
// In a fixed order: within one text the first pair whose key occurs wins.
extern const std::array<TMakerPair, MakerTableSize> MakerTable;

// The display name of the first pair whose key occurs in text (compared
// with "A".."Z" folded to lower case), or nullptr.
const char* FindMakerName(std::string_view text);

// The file-name rule: a digit first, and before the four-character
// extension a digit, then "g", then "s" or "m" (as in 0123g1gs.mid).
// Case-sensitive; names shorter than 7 characters never match.
bool IsSoundDesignName(std::string_view name);

// The file-name part of a path: the text after the last "/".
std::string_view FileNamePart(std::string_view path);

class TStringList;

// The maker rule over a song's texts: each text that holds a key replaces
// the answer, in the order copyright, track names, other text events; with
// no key anywhere, a file named by the file-name rule is "Sound Design".
std::string MakerOfTexts(const std::string& copyright, const TStringList& trackNames,
                         const TStringList& textEvents, std::string_view fileName);

// The title rule over the track names for a maker: the first track's name
// (for "Tune 1000" up to its ";", for "Tran Tracks" the second track's
// name instead), its words capitalised.
std::string TitleOfTracks(const TStringList& trackNames, const std::string& maker);

} // namespace tcr
