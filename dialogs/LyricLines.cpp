// The lines of the lyric buffer and the karaoke window's three lines.
#include "dialogs/LyricLines.h"

namespace tcr {

bool IsLyricBreak(std::uint8_t c)
{
    return c == 0x0D || c == 0x0A || c == '\\' || c == '/';
}

namespace {

bool IsControl(std::uint8_t c)
{
    return c < 0x20;
}

} // namespace

// Scans outwards from p to the nearest breaks. In "ab/cd", offset 4 walks back to 3 and forward to
// 5, giving "cd" with First 3 and Last 5.
TLyricLine LyricLineAt(const std::uint8_t* bytes, int length, int p)
{
    TLyricLine line;
    if (p < 0 || p >= length || !bytes) {
        line.First = line.Last = p;
        return line;
    }
    int first = p;
    while (first > 0 && !IsLyricBreak(bytes[first - 1]))
        --first;
    // On a break the backward scan has found the line before it, so the start is moved past the
    // break. The forward scan also begins at p + 1, and two breaks in a row thus give an empty
    // line.
    if (IsLyricBreak(bytes[p]))
        first = p + 1;
    int last = p + 1;
    while (last < length && !IsLyricBreak(bytes[last]))
        ++last;
    line.First = first;
    line.Last = last;
    for (int i = first; i < last; ++i)
        if (!IsControl(bytes[i]))
            line.Text.push_back(char(bytes[i]));
    return line;
}

TLyricLine LyricLineAfter(const std::uint8_t* bytes, int length, const TLyricLine& line)
{
    // Last + 1 steps over the break. In "ab", CR, LF, "cd" it lands on the LF, which counts to the
    // line after it, so the pair ends one line, not two.
    return LyricLineAt(bytes, length, line.Last + 1);
}

void TLyricLines::Clear()
{
    for (TLyricLine& l : lines_)
        l = TLyricLine{};
    cleared_ = true;
}

TLyricShown TLyricLines::Show(const std::uint8_t* bytes, int length, int pos, int len)
{
    if (!bytes)
        length = 0;
    while (len > 0 && pos >= 0 && pos < length && (IsControl(bytes[pos]) || IsLyricBreak(bytes[pos]))) {
        ++pos;
        --len;
    }

    TLyricShown shown;
    if (cleared_ || pos < lines_[0].First) {
        // A first syllable, or the song jumped back: the lines are found
        // afresh, and a highlight left on the labels from the old line goes.
        Clear();
        lines_[0] = LyricLineAt(bytes, length, pos);
        lines_[1] = LyricLineAfter(bytes, length, lines_[0]);
        lines_[2] = LyricLineAfter(bytes, length, lines_[1]);
        cleared_ = false;
        shown.HighSet = true;
    } else {
        // Ends even past the end of the lyrics: each following line has a Last at least one
        // higher, because an empty line there takes First and Last from the offset asked for.
        while (pos > lines_[0].Last) {
            lines_[0] = std::move(lines_[1]);
            lines_[1] = std::move(lines_[2]);
            lines_[2] = LyricLineAfter(bytes, length, lines_[1]);
            shown.HighSet = true;
        }
    }
    if (len > 0) {
        shown.HighSet = true;
        // Turns the buffer offset into a position counted from 1: offset 7 in a line starting at 5
        // gives 3.
        shown.HighStart = pos - lines_[0].First + 1;
        shown.HighSize = len;
    }
    shown.Current = lines_[0].Text;
    shown.Next = lines_[1].Text;
    return shown;
}

} // namespace tcr
