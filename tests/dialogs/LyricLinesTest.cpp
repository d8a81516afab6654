// The karaoke window's lines: where the lyric bytes break, which line a
// syllable lands on, its highlight and the line below it.
#include "dialogs/LyricLines.h"

#include <gtest/gtest.h>

#include <string>

namespace tcr {
namespace {

const std::uint8_t* Bytes(const std::string& s)
{
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

TEST(LyricLines, BreaksAtCrLfBackslashAndSlash)
{
    const std::string b = "ab\rcd\ne\\f/g\r\n\rh\ti";
    const int n = int(b.size());
    struct Case {
        int p;
        TLyricLine line;
    } cases[] = {
        {0, {"ab", 0, 2}},  {1, {"ab", 0, 2}},
        {2, {"cd", 3, 5}},  // on the CR: the line after it
        {3, {"cd", 3, 5}},  {6, {"e", 6, 7}}, {8, {"f", 8, 9}}, {10, {"g", 10, 11}},
        {12, {"", 13, 13}}, // on the LF of CR LF: the empty line before the lone CR
        {13, {"hi", 14, 17}}, // the TAB is dropped from the text
        {16, {"hi", 14, 17}},
        {17, {"", 17, 17}}, {500, {"", 500, 500}}, {-1, {"", -1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LyricLineAt(Bytes(b), n, c.p), c.line) << "offset " << c.p;

    // A CR LF pair ends one line; the lone CR after it makes one empty line.
    const TLyricLine g = LyricLineAt(Bytes(b), n, 10);
    const TLyricLine empty = LyricLineAfter(Bytes(b), n, g);
    EXPECT_EQ(empty, (TLyricLine{"", 13, 13}));
    EXPECT_EQ(LyricLineAfter(Bytes(b), n, empty).Text, "hi");
}

struct Shown {
    std::string current, next;
    int start, size;
};

// Shows each syllable and keeps what the labels would show, as the labels
// keep a highlight that a syllable does not set.
class Karaoke {
public:
    explicit Karaoke(std::string bytes) : bytes_(std::move(bytes)) {}
    Shown Sing(int pos, int len)
    {
        const TLyricShown s = lines_.Show(Bytes(bytes_), int(bytes_.size()), pos, len);
        if (s.HighSet) {
            start_ = s.HighStart;
            size_ = s.HighSize;
        }
        return {s.Current, s.Next, start_, size_};
    }
    TLyricLines lines_;

private:
    std::string bytes_;
    int start_ = 0, size_ = 0;
};

void ExpectShown(const Shown& s, const char* current, const char* next, int start, int size)
{
    EXPECT_EQ(s.current, current);
    EXPECT_EQ(s.next, next);
    EXPECT_EQ(s.start, start);
    EXPECT_EQ(s.size, size);
}

TEST(LyricLines, SyllablesHighlightAndMoveOnToTheNextLine)
{
    Karaoke slash("Hello /world");
    ExpectShown(slash.Sing(0, 6), "Hello ", "world", 1, 6);
    ExpectShown(slash.Sing(6, 6), "world", "", 1, 5); // the slash is passed over

    Karaoke cr("Hello\rworld\r");
    ExpectShown(cr.Sing(0, 3), "Hello", "world", 1, 3);
    // "lo" and its CR: the highlight may reach past the caption.
    ExpectShown(cr.Sing(3, 3), "Hello", "world", 4, 3);
    // A syllable of only the CR that ends the line moves on, unhighlighted.
    ExpectShown(cr.Sing(5, 1), "world", "", 1, 0);
    ExpectShown(cr.Sing(6, 6), "world", "", 1, 6);
}

TEST(LyricLines, AJumpBackRebuildsTheLinesAndAClearStartsAfresh)
{
    Karaoke k("one/two/three/four");
    k.Sing(0, 3);
    k.Sing(4, 3);
    ExpectShown(k.Sing(8, 5), "three", "four", 1, 5);
    // A jump back onto a break has nothing to highlight, and no highlight of
    // the old line is left on the new one.
    ExpectShown(k.Sing(3, 1), "two", "three", 1, 0);
    ExpectShown(k.Sing(4, 3), "two", "three", 1, 3);
    k.lines_.Clear();
    EXPECT_TRUE(k.lines_.Cleared());
    ExpectShown(k.Sing(14, 4), "four", "", 1, 4);
    // A jump forward over several lines moves them up in one syllable.
    k.lines_.Clear();
    k.Sing(0, 3);
    ExpectShown(k.Sing(14, 4), "four", "", 1, 4);
}

TEST(LyricLines, OffsetsAtOrPastTheEndGiveEmptyLines)
{
    Karaoke k("la la");
    ExpectShown(k.Sing(0, 2), "la la", "", 1, 2);
    // At the end: still the last line, the highlight past its caption.
    ExpectShown(k.Sing(5, 3), "la la", "", 6, 3);
    ExpectShown(k.Sing(65535, 2), "", "", 1, 2);
    Karaoke none("");
    ExpectShown(none.Sing(0, 4), "", "", 1, 4);
    TLyricLines lines;
    EXPECT_EQ(lines.Show(nullptr, 10, 3, 2).Current, "");
}

TEST(LyricLines, A65535ByteBufferKeepsItsOffsetsWhole)
{
    // The last line ends at the buffer's end, at 65,535: the line after it
    // lies past the end, not at offset 0 again.
    std::string b = "first/";
    b += std::string(65535 - b.size() - 5, 'x');
    b += "/last";
    ASSERT_EQ(b.size(), 65535u);
    Karaoke k(b);
    ExpectShown(k.Sing(65531, 4), "last", "", 1, 4);
    EXPECT_EQ(k.lines_.Line(0).Last, 65535);
    EXPECT_EQ(k.lines_.Line(1).First, 65536);
    ExpectShown(k.Sing(0, 5), "first", std::string(65535 - 11, 'x').c_str(), 1, 5);
}

} // namespace
} // namespace tcr
