// GetMaker and GetTitle on loaded songs.
#include <gtest/gtest.h>

#include "tests/midi/ReaderFixture.h"

using namespace tcr;
using namespace tcr::test;

namespace {

smf::File Named(std::vector<std::string> trackNames, std::string copyright = "",
                std::vector<std::string> texts = {})
{
    smf::File f;
    for (const std::string& name : trackNames) {
        smf::Track t;
        if (f.tracks.empty() && !copyright.empty())
            t.Meta(0, 0x02, copyright);
        t.Meta(0, 0x03, name);
        f.tracks.push_back(t);
    }
    for (const std::string& text : texts)
        f.tracks.back().Meta(0, 0x01, text);
    // Done last, since the texts above still add events to the final track.
    for (smf::Track& t : f.tracks)
        t.End();
    return f;
}

TEST_F(ReaderTest, MakerFromTheLastTextThatMatches)
{
    struct Case {
        const char* what;
        smf::File file;
        std::string name;
        std::string maker;
    };
    const Case cases[] = {
        {"copyright", Named({"Song"}, "(C) 1995 Tune 1000 Corp."), "song.mid", "Tune 1000"},
        {"a track name overrides the copyright",
         Named({"Song", "Bass", "Sequenced by Keyfax"}, "(C) Tune 1000"), "song.mid", "Keyfax"},
        {"a text event overrides the track names",
         Named({"Cakewalk export"}, "", {"Made with Cubase"}), "song.mid", "Steinberg"},
        {"capitals match", Named({"ARRANGED BY TRAN TRACKS"}), "song.mid", "Tran Tracks"},
        {"no key, file-name rule", Named({"Song"}), "0123g1gs.mid", "Sound Design"},
        {"file-name rule is case-sensitive", Named({"Song"}), "0123g1gS.mid", ""},
        {"file name must start with a digit", Named({"Song"}), "a123g1gs.mid", ""},
        {"a key wins over the file-name rule", Named({"Roland GS"}), "0123g1gs.mid", "Roland"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(c.file, c.name)) << c.what;
        EXPECT_EQ(player.GetMaker(), c.maker) << c.what;
    }
}

TEST_F(ReaderTest, NoMakerWithoutASong)
{
    EXPECT_EQ(player.GetMaker(), "");
    // The name would satisfy the file-name rule, so the empty result shows that the rule is not
    // used without a loaded song.
    EXPECT_FALSE(Load(smf::Bytes{'x'}, "0123g1gs.mid"));
    EXPECT_EQ(player.GetMaker(), "");
}

TEST_F(ReaderTest, TitleRules)
{
    struct Case {
        std::vector<std::string> names;
        std::string maker;
        std::string title;
    };
    // For "Tune 1000" the title ends at the semicolon, and for "Tran Tracks" it is the second
    // track name, or the first if there is just one. The maker must match in case: "tune 1000"
    // keeps ";Artist". Outer blanks go, and an underscore starts a new word, so "  the_end  "
    // becomes "The_End".
    const Case cases[] = {
        {{"MY SONG;Artist", "x"}, "Tune 1000", "My Song"},
        {{"no semicolon"}, "Tune 1000", "No Semicolon"},
        {{"Sequence", "hello world"}, "Tran Tracks", "Hello World"},
        {{"only one"}, "Tran Tracks", "Only One"},
        {{"MY SONG;Artist"}, "tune 1000", "My Song;Artist"},
        {{"  the_end  ", "b"}, "Keyfax", "The_End"},
        {{""}, "", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(Named(c.names)));
        EXPECT_EQ(player.GetTitle(c.maker), c.title) << c.maker << " / " << c.names[0];
    }
}

} // namespace
