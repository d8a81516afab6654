/*
 * Checks the Windows-1252 conversions from single characters up to whole UTF-8 and UTF-16 strings,
 * with a question mark as the answer for whatever has no byte.
 */
#include "platform/core/Cp1252.h"

#include <gtest/gtest.h>

using namespace tcr;

TEST(Cp1252, TableOfTheWindowsCharacters)
{
    // Bytes 0x80 to 0x9F are where the code page leaves Latin-1. 0x81 and 0x9D have no character
    // there and keep their own number as the code, so they too can be turned back.
    struct Case {
        unsigned char byte;
        char32_t code;
    } cases[] = {{0x41, U'A'}, {0x80, 0x20AC}, {0x85, 0x2026}, {0x8A, 0x0160}, {0x91, 0x2018},
                 {0x99, 0x2122}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
                 {0x81, 0x0081}, {0x9D, 0x009D}};
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1252ToUnicode(c.byte), c.code) << int(c.byte);
        char b;
        EXPECT_TRUE(UnicodeToCp1252(c.code, b));
        EXPECT_EQ(static_cast<unsigned char>(b), c.byte);
    }
}

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all)), all);
    EXPECT_EQ(Cp1252ToUtf8("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
}

TEST(Cp1252, UnmappableAndMalformedBecomeQuestionMarks)
{
    EXPECT_EQ(Utf8ToCp1252("\xE6\x97\xA5 x"), "? x");           // a CJK character
    EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x8E\xB5"), "?");            // outside the basic plane
    EXPECT_EQ(Utf8ToCp1252("a\xFF" "b"), "a?b");                 // not UTF-8
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");                      // cut sequence
    EXPECT_EQ(Utf8ToCp1252("\xE0\x80\x80"), "?");                // overlong
    EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80"), "?");                // surrogate
    // Three characters in four UTF-16 units: the surrogate pair of U+1F3B5 counts as one and gives
    // one question mark, not two.
    EXPECT_EQ(Utf16ToCp1252(u"\u4E2D\U0001F3B5\u00E9"), "??\xE9");
    char b;
    EXPECT_FALSE(UnicodeToCp1252(0x0100, b));
    EXPECT_EQ(b, '?');
}
