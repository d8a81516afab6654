/*
 * Checks the text helpers: comparison, trimming and the conversion of text to 32-bit integers. The
 * functions are called directly and keep no state between the tests. Comparison works on bytes and
 * folds only ASCII letters, which decides the sort order of names with accents or brackets.
 */
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"

#include <gtest/gtest.h>

using namespace tcr;

TEST(Text, CompareTextFoldsOnlyAsciiLetters)
{
    EXPECT_EQ(CompareText("abba", "ABBA"), 0);
    EXPECT_LT(CompareText("abba", "beatles"), 0);
    EXPECT_LT(CompareText("ab", "abc"), 0);             // prefix first
    // "[" is 0x5B and "z" is 0x7A, but folded to "Z" it is 0x5A, so the bracket sorts last.
    EXPECT_GT(CompareText("[Unknown]", "zz top"), 0);   // "[" after the letters once folded
    EXPECT_NE(CompareText("\xE9", "\xC9"), 0);          // é and É are not folded
    EXPECT_TRUE(SameText("Hello", "hELLO"));
    EXPECT_LT(CompareText("a", "\xE9"), 0);             // bytes compare unsigned
}

TEST(Text, TrimRemovesControlCharactersAndBlanks)
{
    EXPECT_EQ(Trim(" \t\x01 abba \r\n"), "abba");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
}

TEST(Text, StrToIntFollowsTheClassLibrary)
{
    // Blanks are accepted before a number but not after it. Hexadecimal input may fill all 32
    // bits, so $ffffffff reads as -1, while decimal input stops at 2147483647 and nine hexadecimal
    // digits overflow.
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    } cases[] = {
        {"0", true, 0},           {"-3", true, -3},     {"+7", true, 7},
        {"  42", true, 42},       {"$FF", true, 255},   {"$ffffffff", true, -1},
        {"0x10", true, 16},       {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0}, {"", false, 0},       {" ", false, 0},
        {"-", false, 0},          {"12a", false, 0},    {"12 ", false, 0},
        {"$", false, 0},          {"$123456789", false, 0}, {"1.5", false, 0},
    };
    for (const Case& c : cases) {
        std::int32_t v = 0;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        // The value is compared only on success, so nothing is required of the output after a
        // failure.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_THROW(StrToInt("abc"), EConvertError);
    EXPECT_EQ(StrToIntDef("abc", 9), 9);
}
