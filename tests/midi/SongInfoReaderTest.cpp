// The one-pass song-information reader against the player's LoadFile: on
// generated songs, on the same songs damaged in many ways, and on the
// reader's edge cases, both must tell the catalogue the same.
#include "midi/SongReader.h"

#include "midi/SmfReader.h"
#include "MidiShared.h"
#include "tests/midi/ReaderFixture.h"
#include "tests/support/SongGen.h"

#include <sys/stat.h>

#include <random>

using namespace tcr;
using namespace tcr::test;

namespace {

// Passes the same bytes to the fixture's player and to one reader that lives for the whole test,
// so a value the reader carried over from one song would show up as a difference in a later one.
class SongInfoReaderTest : public ReaderTest {
protected:
    // Both readers on the same bytes; the file is left in place.
    TSongInfo ExpectSame(const smf::Bytes& bytes, const std::string& what, const std::string& name = "song.mid")
    {
        path = PathFor(name);
        smf::WriteFile(path, bytes);
        TSongInfo want;
        // LoadFile may raise on bad input. The exception is kept as part of the expected result,
        // so that raising is compared like any other outcome and does not end the test.
        try {
            const bool ok = player.LoadFile(path);
            want = SongInfoOf(player, ok, true);
        } catch (...) {
            want.Raised = std::current_exception();
        }
        // Both have to read the same file, so it is removed only after this call.
        TSongInfo got = reader.Read(path, true);
        ::unlink(path.c_str());
        // All cases share the checks below; the trace adds the case's name to whatever fails
        // there.
        SCOPED_TRACE(what);
        EXPECT_EQ(bool(got.Raised), bool(want.Raised));
        // After a raise on either side the other fields are not compared. The check above sees
        // only whether both raised, not what they raised, so a caller that cares about the type
        // rethrows the returned exception.
        if (want.Raised || got.Raised)
            return got;
        EXPECT_EQ(got.Ok, want.Ok);
        EXPECT_EQ(got.ErrorName, want.ErrorName);
        EXPECT_EQ(got.TotalTime, want.TotalTime);
        EXPECT_EQ(got.FirstTrackName, want.FirstTrackName);
        EXPECT_EQ(got.Maker, want.Maker);
        EXPECT_EQ(got.Title, want.Title);
        EXPECT_EQ(int(got.TypeFlags), int(want.TypeFlags));
        EXPECT_EQ(got.Filedate, want.Filedate);
        return got;
    }

    TSongInfoReader reader;
};

// Each option is drawn from the caller's generator, so adding, removing or reordering a draw
// changes this song and all that follow it.
smf::SongOptions Varied(std::mt19937& rng)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    smf::SongOptions o;
    // One song in three is format 0, the others format 1; format 2 is left to the edge cases.
    o.format = pick(0, 2) == 0 ? 0 : 1;
    // One song in four gets a coarse division of 1 to 60 ticks. The inner draw happens only then,
    // so songs do not all use up the same number of draws.
    o.division = pick(0, 3) == 0 ? pick(1, 60) : 480;
    o.tracks = pick(1, 8);
    o.eventsPerTrack = pick(0, 400);
    o.runningStatus = pick(0, 1) == 1;
    o.tempos = pick(0, 5);
    o.sysex = pick(0, 1) == 1;
    o.lyrics = pick(0, 1) == 1;
    o.markers = pick(0, 1) == 1;
    // A delta up to 120 fits in one byte of a variable-length number, while 20000 is above 16383
    // and needs three.
    o.maxDelta = pick(0, 3) == 0 ? 20000 : 120;
    return o;
}

TEST_F(SongInfoReaderTest, GeneratedSongsWholeAndDamagedReadAlike)
{
    // The fixed seed makes a failing song and damage number repeatable with the same standard
    // library.
    std::mt19937 rng(2024);
    for (int song = 0; song < 60; ++song) {
        const smf::Bytes whole = smf::RandomSong(std::uint32_t(song + 1), Varied(rng)).Build();
        ExpectSame(whole, "song " + std::to_string(song));
        for (int damage = 0; damage < 12; ++damage) {
            // Damage is always done to a new copy, so it does not add up. Twelve rounds give three
            // of each kind.
            smf::Bytes b = whole;
            // The position is at most the last index: a cut removes at least one byte, and a cut
            // at 0 leaves an empty file.
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, b.size() - 1)(rng);
            switch (damage % 4) {
            case 0: b.resize(at); break;                                  // cut short
            case 1: b[at] = std::uint8_t(rng()); break;                   // one byte changed
            // Flipping the top bit turns data into status or back, as 0x3C into 0xBC, and in a
            // variable-length number it adds or removes a continuation.
            case 2: b[at] ^= 0x80; break;                                 // a status or length bit
            case 3: b.insert(b.begin() + long(at), std::uint8_t(rng())); // a byte too many
            }
            ExpectSame(b, "song " + std::to_string(song) + " damage " + std::to_string(damage));
        }
    }
}

TEST_F(SongInfoReaderTest, EdgeCasesReadAlike)
{
    using smf::Track;
    struct Case {
        const char* what;
        smf::Bytes bytes;
    };
    // Wraps a single track into a whole file, at 96 ticks per quarter unless the case is about the
    // division.
    auto one = [](Track t, int division = 96) { return OneTrack(std::move(t), division).Build(); };
    std::string longLyric(200, 'a');
    // Some cases rest on their bytes. "header only" is a complete header for format 0 and one
    // track, with no track behind it. Division 0xE728 holds -25 and 40, which means 25 frames of
    // 40 ticks, or 1000 ticks a second. "long delta" has 19 bytes where the standard allows four,
    // so its value outgrows 64 bits.
    std::vector<Case> cases = {
        {"empty file", {}},
        {"header only", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
        {"no header", {'R', 'I', 'F', 'F', 0, 0, 0, 0}},
        {"format 2", [] { smf::File f; f.format = 2; f.tracks.push_back(Track().End()); return f.Build(); }()},
        {"zero tracks", [] { smf::File f; f.declaredTracks = 0; f.tracks.push_back(Track().End()); return f.Build(); }()},
        {"division 0", one(Track().NoteOn(0, 0, 60, 100), 0)},
        {"SMPTE division", one(Track().NoteOn(10, 0, 60, 100).NoteOff(500, 0, 60), 0xE728)},
        {"running status without a status", one(Track().Ev(0, {0x40, 0x40}))},
        {"unknown command", one(Track().Ev(0, {0xF4}))},
        {"long delta", one(Track().Raw({0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81,
                                        0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100}))},
        {"tempo at 0 and later", one(Track().Tempo(0, 250000).NoteOn(100, 0, 60, 1).Tempo(50, 1000000).NoteOff(400, 0, 60))},
        {"tempo 0", one(Track().Tempo(0, 0).NoteOn(1000, 0, 60, 1))},
        {"a later track's tempo at an earlier tick", [] {
             smf::File f;
             // In file order the tempo at tick 1920 comes before the one at tick 960, so the right
             // time needs the tempos of all tracks put in tick order.
             f.tracks.push_back(Track().NoteOn(0, 0, 60, 1).Tempo(1920, 1000000).NoteOff(1920, 0, 60).End());
             f.tracks.push_back(Track().Tempo(960, 250000).End());
             return f.Build();
         }()},
        {"GM, GS and XG", one(Track().SysEx(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}).SysEx(0, {0x41, 0x10, 0x42, 0x12, 0xF7})
                                  .SysEx(0, {0x43, 0x10, 0x4C, 0x00, 0xF7}))},
        {"short SysEx", one(Track().SysEx(0, {}).SysEx(0, {0x41}).SysEx(5, {0x43, 0x10}))},
        {"karaoke", one(Track().Meta(10, 0x05, longLyric).Meta(0, 0x05, "x").NoteOn(5, 0, 60, 1))},
        {"100 bytes of lyrics", one(Track().Meta(1, 0x05, std::string(100, 'l')))},
        {"101 bytes of lyrics", one(Track().Meta(1, 0x05, std::string(101, 'l')))},
        {"lyrics at one tick end the song a tick later",
         one(Track().Tempo(0, 1000000).Meta(10, 0x05, "a").Meta(0, 0x05, "b"), 1)},
        {"lyrics of a second track are text", [&] {
             smf::File f;
             // Sixty bytes in each track make 120 if both count as lyrics but 60 if only the first
             // does, on either side of the 100 and 101 tried above.
             f.tracks.push_back(Track().Meta(0, 0x05, std::string(60, 'x')).End());
             f.tracks.push_back(Track().Meta(0, 0x05, std::string(60, 'y')).End());
             return f.Build();
         }()},
        {"lyrics as text at 0", one(Track().Meta(0, 0x01, longLyric).Meta(5, 0x01, "tail"))},
        {"lyric buffer full", one(Track().Meta(1, 0x05, std::string(30000, 'b')).Meta(1, 0x05, std::string(3000, 'c')))},
        {"maker in copyright", one(Track().Meta(0, 0x02, "(c) Tune 1000 Corp.").Meta(0, 0x03, "my song;x"))},
        {"maker in a text event", one(Track().Meta(0, 0x03, "intro").Meta(0, 0x01, "made with Cakewalk"))},
        {"long copyright", one(Track().Meta(0, 0x02, std::string(300, 'k')))},
        {"marker and key signature", one(Track().Meta(40, 0x06, "verse").KeySig(10, 2, 1).TimeSig(20, 3, 2))},
        {"track runs past its length", [] {
             smf::File f = OneTrack(Track().NoteOn(0, 0, 60, 1).NoteOff(900, 0, 60));
             // The first note-on takes four bytes with its delta, so a length of 3 ends inside it.
             f.tracks[0].declaredLength = 3;
             return f.Build();
         }()},
        {"second track header damaged", [] {
             // The first track is sound and carries a name, so there is already something to
             // report when the wrong chunk id turns up.
             smf::File f;
             f.tracks.push_back(Track().Meta(0, 0x03, "first").End());
             Track t;
             t.id = "XTrk";
             f.tracks.push_back(t.NoteOn(0, 0, 60, 1).End());
             return f.Build();
         }()},
    };
    for (const Case& c : cases)
        ExpectSame(c.bytes, c.what);
    // The file-name rule of one publisher names the maker.
    ExpectSame(one(Track().NoteOn(0, 0, 60, 1)), "sound design name", "0123g1gs.mid");
}

TEST_F(SongInfoReaderTest, MoreEventsThanTheListHoldsRaisesAsTheReaderDoes)
{
    // Every song starts with three records of its own.
    smf::Track t;
    // The three records and these events together fill the list exactly.
    for (int i = 0; i < MidiMaxEvents - 3; ++i)
        t.Ev(1, {0x90, 60, 1});
    // Ok is checked as well, because ExpectSame would also pass if both readers failed alike.
    EXPECT_TRUE(ExpectSame(OneTrack(t).Build(), "a full event list").Ok);
    t.Ev(1, {0x90, 60, 1});
    const TSongInfo got = ExpectSame(OneTrack(t).Build(), "one event more");
    // Rethrowing an empty exception pointer is undefined, so the test must stop here if nothing
    // was raised.
    ASSERT_TRUE(got.Raised);
    EXPECT_THROW(std::rethrow_exception(got.Raised), EOutOfBuffers);
}

TEST_F(SongInfoReaderTest, MoreTextsThanTheListHoldsEventsRaisesAsTheReaderDoes)
{
    smf::Track t;
    // The loop includes its limit, which makes MidiMaxEvents + 1 empty texts.
    for (int i = 0; i <= MidiMaxEvents; ++i)
        t.Meta(0, 0x01, "");
    const TSongInfo got = ExpectSame(OneTrack(t).Build(), "one text more than events fit");
    ASSERT_TRUE(got.Raised);
    EXPECT_THROW(std::rethrow_exception(got.Raised), EOutOfBuffers);
}

TEST_F(SongInfoReaderTest, PipesAndFoldersFailAsFileOpenWithoutBlocking)
{
    const std::string fifo = PathFor("pipe.mid");
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a reader
    // that blocked would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const TSongInfo pipe = reader.Read(fifo, true);
    ::unlink(fifo.c_str());
    EXPECT_FALSE(pipe.Ok);
    EXPECT_EQ(pipe.ErrorName, "File Open");
    // On Linux a folder can be opened for reading, so a successful open alone does not prove that
    // the path is a file.
    const TSongInfo folder = reader.Read(dir, true);
    EXPECT_FALSE(folder.Ok);
    EXPECT_EQ(folder.ErrorName, "File Open");
}

} // namespace
