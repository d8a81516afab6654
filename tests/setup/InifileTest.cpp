// The installer's settings reader: case-insensitive names, values taken as
// they stand, sections kept apart, and no reading past the end of the text.
#include "setup/Inifile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using tcr::setup::TInifile;

const char* const kDefault = "(default)";

// One lookup in one text. The text is a std::string, so its exact length is known and a case can
// end in the middle of a name.
struct Lookup {
    const char* what;
    std::string text;
    const char* section;
    const char* key;
    const char* expected; // nullptr: the default itself
};

class InifileLookup : public ::testing::TestWithParam<Lookup> {};

TEST_P(InifileLookup, GivesTheValueOrTheDefaultItself)
{
    const Lookup& c = GetParam();
    // The reader takes its own copy: nothing may be read from this buffer
    // (or past its end) later.
    auto copy = std::make_unique<char[]>(c.text.size() + 1);
    // make_unique fills the array with zeros, so the extra last byte stays zero. The reader is
    // told the length without it.
    std::copy(c.text.begin(), c.text.end(), copy.get());
    TInifile ini(copy.get(), c.text.size());
    copy.reset();
    const char* value = ini.ReadString(c.section, c.key, kDefault);
    // This compares pointers, not characters: the reader must hand back the very default it was
    // given, and an equal copy would fail.
    if (!c.expected)
        EXPECT_EQ(value, kDefault) << c.what;
    else
        EXPECT_STREQ(value, c.expected) << c.what;
}

// The cases fix a loose match: a key may begin inside a longer name, so "name" finds "appname=T",
// but the equals sign must follow it at once. That is why "key =v" is missed and "filename1"
// passes over "filename10=ten".
INSTANTIATE_TEST_SUITE_P(
    Cases, InifileLookup,
    ::testing::Values(
        Lookup{"section and key in another case", "[defaults]\r\nAppName=Tune\r\n", "DEFAULTS", "appname", "Tune"},
        Lookup{"blank before the equals sign", "[A]\r\nkey =v\r\n", "A", "key", nullptr},
        Lookup{"trailing blanks stay", "[A]\r\nkey= v  \r\n", "A", "key", " v  "},
        Lookup{"key only in another section", "[A]\r\nx=1\r\n[B]\r\nkey=2\r\n", "A", "key", nullptr},
        Lookup{"first key of the last section without a line end", "[A]\r\nx=1\r\n[B]\r\nkey=2", "B", "key", "2"},
        Lookup{"empty value at the very end", "[A]\r\nkey=", "A", "key", ""},
        Lookup{"key found inside a longer name", "[A]\r\nappname=T\r\n", "A", "name", "T"},
        Lookup{"filename1 is not the start of filename10", "[F]\r\nfilename10=ten\r\nfilename1=one\r\n", "F",
               "filename1", "one"},
        Lookup{"missing section", "[A]\r\nkey=v\r\n", "B", "key", nullptr},
        Lookup{"unclosed section name, then the section", "[AB\r\n[A\r\n[A]\r\nkey=v\r\n", "A", "key", "v"},
        Lookup{"section name cut off by the end", "[DEFAU", "DEFAULTS", "key", nullptr},
        Lookup{"key cut off by the end", "[A]\r\nke", "A", "key", nullptr},
        Lookup{"empty text", "", "A", "key", nullptr}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Inifile, OffsetsPointBehindTheBracketAndTheEqualsSign)
{
    const std::string text = "x[FILES]\r\nnumfiles=2\r\n";
    TInifile ini(text.data(), text.size());
    // In "x[FILES]" the closing bracket has index 7, so the section's text starts at 8. CR and LF
    // take 8 and 9, "numfiles" 10 to 17 and the equals sign 18, which puts the value at 19.
    EXPECT_EQ(ini.FindSection("files"), 8);
    EXPECT_EQ(ini.FindKey("NUMFILES", 8), 19);
    EXPECT_EQ(ini.FindSection("DEFAULTS"), -1);
    // The search only goes forward from the offset, and 20 lies behind the key.
    EXPECT_EQ(ini.FindKey("numfiles", 20), -1);
}

} // namespace
