// The karaoke window's rules, free of widgets: how the song's lyric bytes
// fall into lines, and which lines and which highlight a syllable shows.
//
// The lyric buffer is the player's: the bytes of the song's lyric events,
// one after the other, with CR, LF, "\" and "/" ending lines. Offsets are
// plain ints, so a buffer of 65,535 bytes or more never wraps; an offset at
// or past the end of the lyrics gives an empty line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tcr {

// The lyric bytes of one song, shared between the player side that read
// them and the window that shows them.
using TLyricTextPtr = std::shared_ptr<const std::vector<std::uint8_t>>;

// CR, LF, "\" and "/".
bool IsLyricBreak(std::uint8_t c);

struct TLyricLine {
    std::string Text; // the line's bytes without control characters
    int First = 0;    // offset of its first byte
    int Last = 0;     // offset of the break that ends it, or the length

    bool operator==(const TLyricLine&) const = default;
};

// The line holding offset p. An offset on a break belongs to the line
// after it; an offset at or past the length (or below 0) gives the empty
// line with First = Last = p.
TLyricLine LyricLineAt(const std::uint8_t* bytes, int length, int p);
// The line after line: the line holding line.Last + 1.
TLyricLine LyricLineAfter(const std::uint8_t* bytes, int length, const TLyricLine& line);

// What the two labels show after a syllable.
struct TLyricShown {
    std::string Current;   // the line being sung
    std::string Next;      // the line below it
    // The highlight of the current line: set when HighSet, as a start
    // (from 1) and a number of characters. A move to a later line clears
    // it (start 1, size 0) even when no new highlight follows.
    bool HighSet = false;
    int HighStart = 1;
    int HighSize = 0;
};

// The current, next and third line as the syllables move through them.
class TLyricLines {
public:
    // Every line empty; the next syllable finds its line afresh.
    void Clear();
    // The syllable of len bytes at offset pos. Leading control and break
    // bytes are passed over; a syllable before the current line (the song
    // jumped back) rebuilds the lines from the line holding it, one after
    // it moves the lines up until the current line holds it.
    TLyricShown Show(const std::uint8_t* bytes, int length, int pos, int len);

    const TLyricLine& Line(int i) const { return lines_[i]; }
    bool Cleared() const { return cleared_; }

private:
    TLyricLine lines_[3];
    bool cleared_ = true;
};

} // namespace tcr
