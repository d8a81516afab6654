#include "catalogue/TextRoutines.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Gui.h"
#include "platform/core/StringList.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace tcr;

TEST(TextRoutines, RemoveTrailingBackslashTakesOneSeparator)
{
    // At most one slash goes, so "//" leaves one; the root "/" must survive, and a backslash is
    // not a separator here.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"/music/pop/", "/music/pop"}, {"/music/pop//", "/music/pop/"}, {"/music/pop", "/music/pop"},
                 {"", ""}, {"/", "/"}, {"a\\", "a\\"}};
    for (const Case& c : cases) {
        std::string s = c.in;
        RemoveTrailingBackslash(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
    EXPECT_TRUE(IsDigit('0') && IsDigit('9'));
    // "/" and ":" are the neighbours of "0" and "9" in ASCII and guard both ends of the range;
    // \xB2 is a superscript two in Windows-1252 and must not count.
    EXPECT_FALSE(IsDigit('a') || IsDigit('/') || IsDigit(':') || IsDigit('\xB2'));
}

TEST(TextRoutines, CapitalizeWords)
{
    // Blanks and tabs at both ends go, letters inside a word are lowered, and a letter after a
    // separator is raised. An apostrophe does not separate, so "rock'n'roll" gets one capital.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"  hello WORLD \t", "Hello World"},
        {"rock'n'roll", "Rock'n'roll"},
        {"the_end", "The_End"},
        {"1999 (radio edit)", "1999 (Radio Edit)"},
        {"", ""},
        {"   ", ""},
        {"a", "A"},
        {"zz top", "Zz Top"},
        {"a-ha [live]^x`y", "A-Ha [Live]^X`Y"},
        {"caf\xC9 {x}|y \xE9t\xE9", "Caf\xC9 {x}|y \xE9t\xE9"}, // bytes from "{" up neither fold nor separate
        {"CAF\xC9 ol\xE9", "Caf\xC9 Ol\xE9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CapitalizeWords(c.in), c.out) << c.in;
    // Only the 255 characters a short text holds are taken.
    EXPECT_EQ(CapitalizeWords(std::string(300, 'x')).size(), 255u);
}

TEST(TextRoutines, ShuffleKeepsEveryEntryWithItsObject)
{
    TStringList empty;
    ShuffleStrings(empty);
    EXPECT_EQ(empty.Count(), 0);
    TStringList one;
    one.Add("only");
    ShuffleStrings(one);
    EXPECT_EQ(one[0], "only");

    TStringList l;
    // Entry i points to objects[i], so after the shuffle the number in a text tells which object
    // must still be with it.
    std::vector<int> objects(50);
    for (int i = 0; i < 50; ++i)
        l.AddObject(std::to_string(i), &objects[std::size_t(i)]);
    int changes = 0;
    // Set after the filling, so only the shuffle's own notifications are counted.
    l.OnChange = [&] { ++changes; };
    ShuffleStrings(l);
    EXPECT_EQ(changes, 1); // one update
    std::vector<int> seen;
    bool moved = false;
    for (int i = 0; i < 50; ++i) {
        const int v = std::stoi(l[i]);
        EXPECT_EQ(l.ObjectAs<int>(i), &objects[std::size_t(v)]);
        seen.push_back(v);
        moved = moved || v != i;
    }
    // Sorted, the numbers must be 0 to 49 again: none lost, none doubled.
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(seen[std::size_t(i)], i);
    EXPECT_TRUE(moved); // 50 entries staying in place: 1 in 50!
}

TEST(TextRoutines, NextFieldWithoutQuote)
{
    const std::string line = "a\t\tb\t";
    // Positions count from 1, and each call leaves pos just behind the delimiter. In this line of
    // five characters the third field ends with pos at 6, one past the end, where another read
    // must fail.
    int pos = 1;
    std::string f;
    struct Step {
        const char* field;
        int pos;
    } steps[] = {{"a", 3}, {"", 4}, {"b", 6}};
    for (const Step& s : steps) {
        NextField(line, pos, '\t', '\0', f);
        EXPECT_EQ(f, s.field);
        EXPECT_EQ(pos, s.pos);
    }
    EXPECT_THROW(NextField(line, pos, '\t', '\0', f), EConvertError); // at the end
    pos = 1;
    EXPECT_THROW(NextField("no delimiter", pos, '\t', '\0', f), EConvertError);
    try {
        NextField("x", pos, '\t', '\0', f);
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "");
    }
}

TEST(TextRoutines, NextFieldWithQuote)
{
    // With a quote character, the field ends at a quote that stands directly before the delimiter;
    // other quotes and delimiters belong to the text. The first line has 10 characters, so pos
    // ends at 11.
    struct Case {
        const char* line;
        bool ok;
        const char* field;
        int pos;
    } cases[] = {
        {"\"12\" Mix\"\t", true, "12\" Mix", 11},        // a quote before a blank is text
        {"\"\"\t", true, "", 4},                          // empty field
        {"\"a\tb\"\t", true, "a\tb", 7},                  // a TAB not after a quote is text
        {"\"ends in quote\"\"\tx", true, "ends in quote\"", 18},
        {"\"\"\"\t", true, "\"", 5},
        {"\"\t", false, "", 0},                           // the opening quote does not close
        {"abc\"\t", false, "", 0},                        // does not open with a quote
        {"\"abc\"", false, "", 0},                        // no delimiter
        {"\"abc\t", false, "", 0},                        // no quote before the delimiter
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        int pos = 1;
        // Filled beforehand, so the empty field shows that the old text is replaced.
        std::string f = "old";
        if (c.ok) {
            NextField(c.line, pos, '\t', '"', f);
            EXPECT_EQ(f, c.field) << c.line;
            EXPECT_EQ(pos, c.pos) << c.line;
        } else {
            EXPECT_THROW(NextField(c.line, pos, '\t', '"', f), EConvertError) << c.line;
        }
    }
    // Fields read one after the other from the middle of a line.
    const std::string line = "\"a\"\t\"b\"\"\t\"\"\t";
    // pos runs 1, 5, 10, 13: each call starts where the one before stopped, and the last stops
    // behind the 12 characters.
    int pos = 1;
    std::string f;
    NextField(line, pos, '\t', '"', f);
    NextField(line, pos, '\t', '"', f);
    EXPECT_EQ(f, "b\"");
    NextField(line, pos, '\t', '"', f);
    EXPECT_EQ(f, "");
    EXPECT_EQ(pos, int(line.size()) + 1);
}

namespace {
// Every character 7 pixels wide, "." 2 pixels.
class FixedMeasure : public TTextMeasure {
public:
    int TextWidth(std::string_view t) const override
    {
        int w = 0;
        for (char c : t)
            w += c == '.' ? 2 : 7;
        ++calls;
        return w;
    }
    mutable int calls = 0;
};

// Columns start 64 wide, so a 64 afterwards marks a column that was left alone.
class FakeGrid : public TGrid {
public:
    FakeGrid(int cols, int client) : widths(std::size_t(cols), 64), client_(client) {}
    int ColCount() const override { return int(widths.size()); }
    int ClientWidth() const override { return client_; }
    int ColWidth(int c) const override { return widths[std::size_t(c)]; }
    void SetColWidth(int c, int w) override { widths[std::size_t(c)] = w; }
    std::vector<int> widths;

private:
    int client_;
};
} // namespace

TEST(TextRoutines, FitTextToWidth)
{
    FixedMeasure m;
    // The three dots take 6 pixels. At width 40, five letters need 5*7+6 = 41 and are too many,
    // while four need 34 and fit. With fromLeft the letters go from the front and the dots stand
    // there instead.
    struct Case {
        const char* in;
        int width;
        bool fromLeft;
        const char* out;
    } cases[] = {
        {"abcdef", 42, false, "abcdef"},   // fits exactly
        {"abcdef", 41, false, "abcde..."}, // 5*7+6 = 41
        {"abcdef", 40, false, "abcd..."},
        {"abcdef", 40, true, "...cdef"},
        {"abcdef", 1, false, "a..."},      // keeps one character though still too wide
        {"abcdef", 1, true, "...f"},
        {"", 0, false, ""},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        FitTextToWidth(s, m, c.width, c.fromLeft);
        EXPECT_EQ(s, c.out) << c.in << " " << c.width;
    }
}

TEST(TextRoutines, SetGridColWidths)
{
    // A value above 100 gives pixels after 100 is taken off, so 120 becomes 20; 50 is a
    // percentage, and half of 327 is cut to 163. The last column ignores its own value and takes
    // the rest, less one pixel for each boundary between columns: 327 - 20 - 163 - 2 = 142.
    FakeGrid g(3, 327);
    SetGridColWidths(g, {120, 50, 50});
    EXPECT_EQ(g.widths, (std::vector<int>{20, 163, 142}));
    FakeGrid one(1, 200);
    SetGridColWidths(one, {50});
    EXPECT_EQ(one.widths, (std::vector<int>{200}));
    FakeGrid shortList(3, 100);
    SetGridColWidths(shortList, {10}); // column 1 keeps its width, not counted
    EXPECT_EQ(shortList.widths, (std::vector<int>{10, 64, 100 - 10 - 2}));
    // With no columns there is no last one to take the rest; the call must simply return.
    FakeGrid none(0, 100);
    SetGridColWidths(none, {10});
}
