// The file image's reads, the error names and the maker table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "midi/Maker.h"
#include "midi/SmfReader.h"
#include "tests/support/SmfWriter.h"

using namespace tcr;

namespace {

// The local buffer is gone once this returns, so the tests that use it also depend on the stream
// keeping its own copy of the bytes.
TMyStream StreamOf(std::initializer_list<std::uint8_t> bytes)
{
    smf::Bytes b(bytes);
    TMyStream s;
    s.LoadFromMemory(b.data(), b.size());
    return s;
}

TEST(MyStream, BigEndianReads)
{
    // The nine bytes are used up exactly by reads of four, three and two, which is what the AtEnd
    // check at the end relies on.
    TMyStream s = StreamOf({0x80, 0x01, 0x02, 0x03, 0xFF, 0xFE, 0xFD, 0x12, 0x34});
    std::int32_t l = 0, t = 0;
    std::uint16_t w = 0;
    s.ReadLong(l);
    s.ReadTriple(t);
    s.ReadWord(w);
    // The top bit is set, so the signed value is negative; the cast compares the bit pattern.
    EXPECT_EQ(std::uint32_t(l), 0x80010203u);
    // Three bytes fill the low 24 bits without sign extension: FF FE FD gives 16,776,957 and not a
    // small negative number.
    EXPECT_EQ(t, 0xFFFEFD);
    EXPECT_EQ(w, 0x1234);
    EXPECT_TRUE(s.AtEnd());
}

TEST(MyStream, BytesPastTheEndReadAsZero)
{
    TMyStream s = StreamOf({0x12, 0x34});
    // Starts with all bits set, so a missing byte that was skipped instead of read as 0 would show
    // up as FF.
    std::int32_t l = -1;
    s.ReadLong(l);
    EXPECT_EQ(l, 0x12340000);
    // The position counts the bytes asked for, not those present: it stands at 4 in a stream of 2.
    EXPECT_EQ(s.Position(), 4u);
    EXPECT_EQ(s.ReadByte(), 0);
    std::uint8_t buf[3] = {9, 9, 9};
    s.SetPosition(1);
    // Read returns the number of real bytes, here the one at offset 1, and clears the rest of the
    // buffer. The nines put there beforehand prove the clearing.
    EXPECT_EQ(s.Read(buf, 3), 1u);
    EXPECT_EQ(buf[0], 0x34);
    EXPECT_EQ(buf[1], 0);
    EXPECT_EQ(buf[2], 0);
    // Seeking past the end is allowed. Remaining has to stop at 0, since 2 - 1000 in an unsigned
    // type would wrap to a huge count.
    s.SetPosition(1000);
    EXPECT_EQ(s.Remaining(), 0u);
    EXPECT_EQ(s.Read(buf, 3), 0u);
}

// Each byte adds seven bits, the highest first, and a set bit 7 means that another byte follows.
// 81 00 is therefore (1 << 7) + 0 = 0x80, and 81 80 80 00 is 1 << 21 = 0x200000.
TEST(MyStream, VarLen)
{
    struct Case {
        smf::Bytes bytes;
        std::int32_t value;
    };
    const Case cases[] = {
        {{0x00}, 0},
        {{0x7F}, 0x7F},
        {{0x81, 0x00}, 0x80},
        {{0xFF, 0x7F}, 0x3FFF},
        {{0x81, 0x80, 0x80, 0x00}, 0x200000},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF},
        // Five bytes and more wrap in 32 bits.
        {{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, std::int32_t(0xFFFFFFFFu)},
        {{0x81}, 0x80}, // cut off: the missing byte reads as 0
    };
    for (const Case& c : cases) {
        TMyStream s;
        s.LoadFromMemory(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(s.ReadVarLen(), c.value) << c.bytes.size() << " bytes";
    }
}

// Sixteen bytes with bit 7 set may come before the last one. A seventeenth makes the read throw,
// even though a proper last byte follows it.
TEST(MyStream, VarLenOfSeventeenBytes)
{
    smf::Bytes b(16, 0x81);
    b.push_back(0x01); // 17 bytes, the last with bit 7 clear: read
    TMyStream s;
    s.LoadFromMemory(b.data(), b.size());
    EXPECT_NO_THROW(s.ReadVarLen());
    EXPECT_EQ(s.Position(), 17u);

    smf::Bytes bad(17, 0x81);
    bad.push_back(0x01);
    // Loading again must also rewind. Left at position 17, the stream would read the closing 0x01
    // as a complete value and nothing would be thrown.
    s.LoadFromMemory(bad.data(), bad.size());
    EXPECT_THROW(s.ReadVarLen(), EVarLen);
}

TEST(MyStream, LoadFromFile)
{
    std::string dir = ::testing::TempDir();
    std::string path = dir + "/stream_load.bin";
    smf::WriteFile(path, {1, 2, 3});
    TMyStream s;
    ASSERT_TRUE(s.LoadFromFile(path));
    EXPECT_EQ(s.Size(), 3u);
    EXPECT_EQ(s.ReadByte(), 1);
    // A failed load drops the earlier contents, so the three bytes loaded before are gone and the
    // size is 0.
    EXPECT_FALSE(s.LoadFromFile(dir + "/no_such_file.mid"));
    EXPECT_EQ(s.Size(), 0u);
    EXPECT_FALSE(s.LoadFromFile(dir)); // a folder is no file
}

// The names are looked up by the number of the error, so this list follows the order of the enum.
// A new error needs its name here as well, because the loop runs up to MidiErrorCount.
TEST(MidiFileError, DisplayNamesAndMessages)
{
    const char* expected[] = {"Undefined", "File Open", "Track Header", "Running Status",
                              "Unknown Command", "Midi Header ID", "Invalid VarLength",
                              "Read Beyond Track", "Format Not Supported", "No Tracks In File",
                              "DivisionPQN Is Zero", "Lyricbuffer Out Of Bounds"};
    for (int i = 0; i < MidiErrorCount; ++i)
        EXPECT_STREQ(MidiErrorName(TMidiFileError(i)), expected[i]);
    // A number outside the enum gets the same name as number 0.
    EXPECT_STREQ(MidiErrorName(TMidiFileError(200)), "Undefined");
    EXPECT_STREQ(EHeader().what(), "Invalid header identifier");
    EXPECT_STREQ(EFormat().what(), "Only midifile formats 0 and 1 supported");
    EXPECT_STREQ(EZeroTracks().what(), "Header specified zero tracks in midifile");
    EXPECT_STREQ(EDivision().what(), "Division per qqn is zero");
    EXPECT_STREQ(EVarLen().what(), "Attempt to read a VarLen bigger than 16 bytes.");
    EXPECT_STREQ(ELyricBuf().what(), "Lyric buffer out of bounds");
    EXPECT_STREQ(ERunStat().what(), "");
}

// Keys must be in lower case, because the lookup lowers the searched text and a capital in a key
// could not match. Keys are unique, while several keys may lead to one maker: names go into a set
// whose size alone is checked.
TEST(MakerTable, Shape)
{
    std::set<std::string> names, keys;
    for (const TMakerPair& p : MakerTable) {
        std::string key = p.Key;
        EXPECT_LE(key.size(), 14u) << key;
        EXPECT_LE(std::string(p.Name).size(), 19u) << p.Name;
        for (char c : key)
            EXPECT_FALSE(c >= 'A' && c <= 'Z') << key;
        EXPECT_TRUE(keys.insert(key).second) << "duplicate key " << key;
        names.insert(p.Name);
    }
    EXPECT_EQ(names.size(), 48u);
    for (const char* n : {"Tune 1000", "Tran Tracks", "Sound Design"})
        EXPECT_EQ(names.count(n), 1u) << n;
}

TEST(MakerTable, EveryKeyFindsItsOwnRowOrAnEarlierOne)
{
    // A key that contains an earlier key would never be reached.
    for (std::size_t i = 0; i < MakerTable.size(); ++i) {
        // The first key found in the text decides, so order matters. If "cake" stood before
        // "cakewalk", each text with the longer key would already have matched the shorter one.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_EQ(std::string(MakerTable[i].Key).find(MakerTable[j].Key), std::string::npos)
                << MakerTable[i].Key << " is shadowed by " << MakerTable[j].Key;
    }
}

TEST(MakerTable, FindMakerName)
{
    // A key matches anywhere inside the text and whatever the case of its letters.
    EXPECT_STREQ(FindMakerName("(C) 1996 TUNE 1000 Corp."), "Tune 1000");
    EXPECT_STREQ(FindMakerName("Sequenced by Tran Tracks"), "Tran Tracks");
    // Two keys in one text: the earlier pair in the table wins wherever the
    // keys stand in the text.
    EXPECT_STREQ(FindMakerName("Roland arrangement, (c) Keyfax"), "Keyfax");
    EXPECT_EQ(FindMakerName("nothing to see"), nullptr);
    EXPECT_EQ(FindMakerName(""), nullptr);
    // Only A to Z fold: a non-ASCII capital is not lowered.
    EXPECT_STREQ(FindMakerName("CAKEWALK\xC9"), "Cakewalk");
}

// The rows fit a rule that counts from the end of the name: the first character is a digit, and
// the three before the last four are 1gs or 1gm in lower case. In "1g1gs.mi" the last four are
// "s.mi", so "g1g" stands in that place and the name fails. In "1gs.mid" the 1 serves as both the
// digit and the start of the ending.
TEST(SoundDesignName, Rule)
{
    struct Case {
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"0123g1gs.mid", true}, {"0123g1gm.mid", true}, {"9g1gs.kar", true},
        {"0123g1gS.mid", false}, {"a123g1gs.mid", false}, {"0123gags.mid", false},
        {"0123g1ks.mid", false}, {"01gs.mid", true},     {"1gs.mid", true},
        {"1g1gs.mi", false},     {"gs.mid", false},
        {"", false},             {"1gs", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSoundDesignName(c.name), c.match) << c.name;
    // The part after the last slash, or the whole text without one. A path that ends in a slash
    // gives an empty name, which the rule above rejects.
    EXPECT_EQ(FileNamePart("/music/songs/0123g1gs.mid"), "0123g1gs.mid");
    EXPECT_EQ(FileNamePart("0123g1gs.mid"), "0123g1gs.mid");
    EXPECT_EQ(FileNamePart("/music/"), "");
}

} // namespace
