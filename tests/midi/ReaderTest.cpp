// TMidiPlayer::LoadFile on small files built by the tests.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <ctime>
#include <future>

#include "platform/core/DateTime.h"
#include "tests/midi/ReaderFixture.h"

namespace tcr {
// For failure messages.
std::ostream& operator<<(std::ostream& os, const TMidiEventRec& e)
{
    // The casts print the small values as numbers, where a plain byte would come out as a
    // character. Hex stays set on a stream until it is changed, so std::dec has to follow the
    // status.
    return os << "{" << e.Time << ", 0x" << std::hex << int(e.Status) << std::dec << ", "
              << int(e.Data1) << ", " << e.Data2 << ", " << e.Value << "}";
}
} // namespace tcr

using namespace tcr;
using namespace tcr::test;

namespace {

// An expected record in plain integers, so the tests can list records as short brace lists. Tempo
// goes into value, in microseconds per quarter note; the other kinds use data1 and data2.
struct Rec {
    std::int32_t time;
    int status, data1, data2;
    std::int32_t value;
};
bool operator==(const TMidiEventRec& a, const Rec& b)
{
    return a.Time == b.time && a.Status == b.status && a.Data1 == b.data1 && a.Data2 == b.data2 &&
           a.Value == b.value;
}
// The size check returns from this helper before the loop could index past the shorter list. It
// doesn't end the calling test, which goes on with its next check.
void ExpectEvents(const std::vector<TMidiEventRec>& got, const std::vector<Rec>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(got[i] == want[i]) << "record " << i << ": " << got[i];
}

TEST_F(ReaderTest, PlainFormatZeroFile)
{
    smf::Track t;
    t.NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60);
    ASSERT_TRUE(Load(OneTrack(t)));
    EXPECT_TRUE(player.Loaded());
    EXPECT_EQ(player.Error(), ME_NOERROR);
    EXPECT_EQ(player.Format(), 0);
    EXPECT_EQ(player.Division(), 96);
    // Names and instruments hold one entry per track, empty when the track gives none, so an index
    // into either list is a track number.
    EXPECT_EQ(Strings(player.TrackNames()), std::vector<std::string>{""});
    EXPECT_EQ(Strings(player.Instruments()), std::vector<std::string>{""});
    EXPECT_EQ(player.TextEvents().Count(), 0);
    EXPECT_EQ(player.ControlRecord().TrackCount, 1);
    // The first three records are the defaults put before every song: 500,000 microseconds per
    // quarter note, 4/4, and a key of no sharps or flats.
    ExpectEvents(Events(), {{0, 0x51, 0, 0, 500000},
                            {0, 0x58, 4, 4, 0},
                            {0, 0x59, 0, 0, 0},
                            {0, 0x90, 60, 100, 0},
                            {96, 0x80, 60, 0, 0}});
    // 96 ticks at 5,208 microseconds each.
    EXPECT_EQ(player.TotalTime(), 499);
    // Only full bars count: 96 ticks are a quarter of a 4/4 bar, which has 384 at this division.
    EXPECT_EQ(player.TotalBars, 0);
    EXPECT_FALSE(player.IsKaraoke || player.IsGM || player.IsGS || player.IsXG || player.IsSoftKaraoke);
}

TEST_F(ReaderTest, DamagedFilesFailWithTheirCode)
{
    // Builds a file of two good tracks and lets the case spoil one thing, so the error code can
    // come from that change alone.
    auto file = [](auto edit) {
        smf::Track t;
        t.NoteOn(0, 0, 60, 100).NoteOff(10, 0, 60).End();
        smf::File f;
        f.tracks = {t, t};
        edit(f);
        return f.Build();
    };
    // Replaces the first track's bytes and leaves its chunk header to the writer, so the reader
    // gets as far as the events.
    auto rawTrack = [&](smf::Bytes raw) {
        return file([&](smf::File& f) { f.tracks[0].data = raw; });
    };
    // With the 0x00 this makes a delta of 18 bytes, one more than the reader takes. A complete
    // note on follows, so the delta is all that can fail.
    smf::Bytes seventeen(17, 0x81);
    seventeen.insert(seventeen.end(), {0x00, 0x90, 60, 1});
    struct Case {
        const char* what;
        smf::Bytes bytes;
        TMidiFileError error;
    };
    // A division with its top bit set is in SMPTE form and has the ticks per frame in its low
    // byte, so 0xE700 is a zero division although the word itself isn't zero.
    const Case cases[] = {
        {"empty file", {}, ME_MIDIHEADER},
        {"not a MIDI file", {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'R', 'M', 'I', 'D'}, ME_MIDIHEADER},
        {"format 2", file([](smf::File& f) { f.format = 2; }), ME_FORMAT},
        {"zero tracks", file([](smf::File& f) { f.declaredTracks = 0; }), ME_ZEROTRACKS},
        {"division 0", file([](smf::File& f) { f.division = 0; }), ME_DIVISION},
        {"SMPTE, 0 ticks per frame", file([](smf::File& f) { f.division = 0xE700; }), ME_DIVISION},
        {"first chunk not MTrk", file([](smf::File& f) { f.tracks[0].id = "MTrx"; }), ME_TRACKHEADER},
        {"foreign chunk between tracks", file([](smf::File& f) { f.tracks[1].id = "XFIH"; }), ME_TRACKHEADER},
        {"data byte first", rawTrack({0x00, 0x40, 0x40}), ME_RUNNINGSTATUS},
        {"F1", rawTrack({0x00, 0xF1, 0x00}), ME_UNKNOWNCOMMAND},
        {"F4", rawTrack({0x00, 0xF4}), ME_UNKNOWNCOMMAND},
        {"F5", rawTrack({0x00, 0xF5}), ME_UNKNOWNCOMMAND},
        {"F9", rawTrack({0x00, 0xF9}), ME_UNKNOWNCOMMAND},
        {"FD", rawTrack({0x00, 0xFD}), ME_UNKNOWNCOMMAND},
        {"delta of 18 bytes", rawTrack(seventeen), ME_VARLEN},
        // The missing bytes read as 0: a data byte with no status before it.
        {"cut off after the track header", rawTrack({}), ME_RUNNINGSTATUS},
    };
    // One player takes all the files in turn, so each failure must replace the error code of the
    // one before it.
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(c.bytes)) << c.what;
        EXPECT_EQ(player.Error(), c.error) << c.what;
        EXPECT_FALSE(player.Loaded()) << c.what;
        // A failed load leaves the song empty.
        EXPECT_EQ(player.EventList().Count, 0) << c.what;
        EXPECT_EQ(player.TrackNames().Count(), 0) << c.what;
        EXPECT_EQ(player.SysExMessages().size(), 0u) << c.what;
        EXPECT_EQ(player.LyricLength, 0) << c.what;
    }
}

TEST_F(ReaderTest, MissingFile)
{
    EXPECT_FALSE(player.LoadFile(PathFor("missing.mid")));
    // The date is reset as well: -1 stands for a file whose time could not be read.
    EXPECT_EQ(player.Error(), ME_FILEOPEN);
    EXPECT_EQ(player.Filedate(), -1);
    EXPECT_FALSE(player.Loaded());
}

// Opening a pipe for reading normally waits for a writer, and /dev/zero never comes to an end. The
// reader has to tell such files from regular ones before it waits or reads.
TEST_F(ReaderTest, PipesDevicesAndFoldersFailAsFileOpenWithoutBlocking)
{
    const std::string fifo = PathFor("pipe.mid");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Remove {
        const std::string& p;
        ~Remove() { ::unlink(p.c_str()); }
    } remove{fifo};
    for (const std::string& name : {fifo, std::string("/dev/zero"), dir}) {
        // The load runs in a thread of its own so that the test can give up on it. The thread uses
        // the player and the name by reference, so it must have finished before either goes away.
        auto load = std::async(std::launch::async, [&] { return player.LoadFile(name); });
        if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Give the waiting open its writer, so the test can end.
            ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
            // The future's destructor waits for the thread as well, so leaving without freeing the
            // pipe first would hang the test instead of failing it.
            load.wait();
            FAIL() << name << " blocked the reader";
        }
        EXPECT_FALSE(load.get()) << name;
        EXPECT_EQ(player.Error(), ME_FILEOPEN) << name;
    }
}

TEST_F(ReaderTest, AFileTooLargeForASongFailsAsFileOpenBeforeItIsRead)
{
    // Sparse files: they take no room on the disk. The reader must not ask
    // for their size in memory (far more than a machine has).
    struct Case {
        const char* head;
        TMidiFileError error;
    };
    // The two rows fix the order of the checks: the four header bytes are looked at first, and the
    // size only counts once they are right.
    const Case cases[] = {
        {"MThd", ME_FILEOPEN},   // a song header, too large to be a song
        {"RIFF", ME_MIDIHEADER}, // no song at all: the header check says so at once
    };
    for (const Case& c : cases) {
        const std::string big = PathFor("big.mid");
        smf::WriteFile(big, smf::Bytes(c.head, c.head + 4));
        // Growing the file with truncate writes no data. The count is 64-bit before the shift,
        // because 64 << 30 doesn't fit in an int.
        if (::truncate(big.c_str(), std::int64_t(64) << 30) != 0) {
            ::unlink(big.c_str());
            GTEST_SKIP() << "this file system holds no sparse file of 64 GB";
        }
        EXPECT_FALSE(player.LoadFile(big)) << c.head;
        EXPECT_EQ(player.Error(), c.error) << c.head;
        ::unlink(big.c_str());
    }
}

// Sets a known local time on the file and expects it back in the packed DOS format.
TEST_F(ReaderTest, FileDateIsTheLastWriteTime)
{
    path = PathFor("dated.mid");
    smf::WriteFile(path, OneTrack(smf::Track()).Build());
    std::tm tm{};
    tm.tm_year = 2001 - 1900;
    tm.tm_mon = 1;
    tm.tm_mday = 3;
    tm.tm_hour = 4;
    tm.tm_min = 5;
    tm.tm_sec = 6;
    // Lets mktime find out whether daylight saving applies, so the test holds in any time zone.
    tm.tm_isdst = -1;
    utimbuf times{std::mktime(&tm), std::mktime(&tm)};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
    ASSERT_TRUE(player.LoadFile(path));
    // From the top: years since 1980, month, day, hour, minute and seconds in steps of two.
    // February is 1 in tm_mon but 2 here, and 6 seconds are stored as 3.
    const std::int32_t dos = std::int32_t(((2001 - 1980) << 25) | (2 << 21) | (3 << 16) | (4 << 11) | (5 << 5) | 3);
    EXPECT_EQ(player.Filedate(), dos);
    ::unlink(path.c_str());
}

TEST_F(ReaderTest, FileValuesAtTimeZeroReplaceTheDefaults)
{
    smf::File f;
    f.tracks.resize(2);
    // The second number of a time signature is a power of two, so 6, 3 is 6/8. A key of -3 is kept
    // as its byte, 0xFD.
    f.tracks[0].TimeSig(0, 6, 3).KeySig(0, -3, 1).End();
    f.tracks[1].Tempo(0, 600000).NoteOn(0, 1, 60, 1).Tempo(960, 250000).TimeSig(0, 3, 2)
        .KeySig(0, 2, 0).TimeSig(0, 5, 16).End();
    ASSERT_TRUE(Load(f));
    // A value at tick 0 overwrites the default record in whichever track it stands, so there is
    // still one tempo at tick 0, though it came from the second track. The one at 960 is added as
    // a new record.
    ExpectEvents(EventsOf(0x51), {{0, 0x51, 0, 0, 600000}, {960, 0x51, 0, 0, 250000}});
    // An exponent of 16 would give 65,536, whose low byte is 0, and the record holds 0. Code that
    // divides by this field has to expect that.
    ExpectEvents(EventsOf(0x58), {{0, 0x58, 6, 8, 0}, {960, 0x58, 3, 4, 0}, {960, 0x58, 5, 0, 0}});
    ExpectEvents(EventsOf(0x59), {{0, 0x59, 0xFD, 1, 0}, {960, 0x59, 2, 0, 0}});
    // The replaced default counts once, together with the two at tick 960.
    EXPECT_EQ(player.EventList().TimeSigCount, 3);
    // The player's own state is the defaults until playback applies the file's.
    EXPECT_FLOAT_EQ(player.Tempo(), 120.0f);
}

// A data byte where a status could stand reuses the last channel status, and the number of data
// bytes follows from that status: two for notes, one for program change and channel pressure.
TEST_F(ReaderTest, RunningStatusAndSystemBytes)
{
    smf::Track t;
    t.Raw({0x00, 0x91, 60, 100, 0x10, 62, 0,     // running status, velocity 0 kept
           0x00, 0xC2, 5, 0x00, 7,               // program change reuses $C2
           0x00, 0xF2, 1, 2, 0x00, 0xF3, 1,      // song position, song select
           0x00, 0xF8, 0x00, 0xFE, 0x00, 0xF6,   // real time and tune request
           0x00, 0xD3, 9, 0x01, 10,              // channel pressure, one data byte
           0x00, 0xE0, 0x00, 0x40, 0x00, 0xB0, 7, 100, 0x00, 8, 50});
    ASSERT_TRUE(Load(OneTrack(t)));
    // The system bytes leave no records, but their data must still be skipped: two bytes after F2
    // and one after F3. Otherwise the 1 and 2 would be read as the next delta and event. The note
    // with velocity 0 stays a note on.
    ExpectEvents(SongEvents(), {{0, 0x91, 60, 100, 0},
                       {16, 0x91, 62, 0, 0},
                       {16, 0xC2, 5, 0, 0},
                       {16, 0xC2, 7, 0, 0},
                       {16, 0xD3, 9, 0, 0},
                       {17, 0xD3, 10, 0, 0},
                       {17, 0xE0, 0x00, 0x40, 0},
                       {17, 0xB0, 7, 100, 0},
                       {17, 0xB0, 8, 50, 0}});
}

TEST_F(ReaderTest, SeventeenByteDeltaIsRead)
{
    smf::Track t;
    // Sixteen bytes of 0x80 add nothing but zeros and the last one gives 5, so this longest
    // allowed delta is still tick 5.
    smf::Bytes delta(16, 0x80);
    delta.push_back(0x05);
    t.Raw(delta).Raw({0x90, 60, 1});
    ASSERT_TRUE(Load(OneTrack(t)));
    EXPECT_TRUE(Events().back() == (Rec{5, 0x90, 60, 1, 0}));
}

TEST_F(ReaderTest, TextEventsAfterTimeZeroAreLyrics)
{
    smf::File f;
    f.tracks.resize(3);
    // "Title" stands at tick 0 and goes to the text list, while "a" and "b" at tick 50 become
    // lyrics although they are plain text events.
    f.tracks[0].Meta(0, 0x01, "Title").Meta(50, 0x01, "a").Meta(0, 0x01, "b").End();
    // Lyric bytes were collected before this track began: its lyric events
    // are texts.
    f.tracks[1].Meta(10, 0x05, "Hel").Meta(10, 0x05, "lo").End();
    // "c" belongs to tick 30 but is moved to 52, after the lyrics already stored at 50 and 51. The
    // empty text leaves no lyric record.
    f.tracks[2].Meta(30, 0x01, "c").Meta(0, 0x01, "").End();
    ASSERT_TRUE(Load(f));
    EXPECT_EQ(Lyrics(), "abc");
    // Two at one tick are one tick apart, and lyric times increase in
    // reading order across tracks.
    ExpectEvents(EventsOf(0x05), {{50, 0x05, 1, 0, 0}, {51, 0x05, 1, 1, 0}, {52, 0x05, 1, 2, 0}});
    EXPECT_EQ(Strings(player.TextEvents()), (std::vector<std::string>{"Title", "Hel", "lo"}));
}

// The first track with lyric events supplies the song's words, and those of a later track become
// texts, so two versions of the words don't mix.
TEST_F(ReaderTest, LyricsStayInTheFirstLyricTrack)
{
    smf::File f;
    f.tracks.resize(3);
    f.tracks[0].End();
    f.tracks[1].Meta(10, 0x05, "Hel").Meta(10, 0x05, "lo").End();
    f.tracks[2].Meta(5, 0x05, "third").End();
    ASSERT_TRUE(Load(f));
    EXPECT_EQ(Lyrics(), "Hello");
    // A lyric record gives the length and then the offset in the lyric buffer: "Hel" is 3 bytes at
    // 0, "lo" 2 bytes at 3.
    ExpectEvents(EventsOf(0x05), {{10, 0x05, 3, 0, 0}, {20, 0x05, 2, 3, 0}});
    EXPECT_EQ(Strings(player.TextEvents()), std::vector<std::string>{"third"});
}

TEST_F(ReaderTest, KaraokeFlagAndLyricBufferLimit)
{
    struct Case {
        int bytes;
        bool loaded, karaoke;
    };
    // Both limits are tested from either side: more than 100 lyric bytes make a song karaoke, and
    // more than 32,768 make the load fail.
    const Case cases[] = {{100, true, false}, {101, true, true}, {32768, true, true}, {32769, false, false}};
    for (const Case& c : cases) {
        smf::Track t;
        int left = c.bytes;
        // Splits the text into events of at most 1,000 bytes, so it is the sum that reaches the
        // limit and no single event: 32,769 is 32 full pieces and one of 769.
        while (left > 0) {
            int n = std::min(left, 1000);
            t.Meta(1, 0x05, std::string(std::size_t(n), 'x'));
            left -= n;
        }
        EXPECT_EQ(Load(OneTrack(t)), c.loaded) << c.bytes;
        // A failed load leaves the flag off, even though far more than 100 bytes had been met by
        // then.
        EXPECT_EQ(player.IsKaraoke, c.karaoke) << c.bytes;
        if (c.loaded)
            EXPECT_EQ(player.LyricLength, c.bytes);
        else
            EXPECT_EQ(player.Error(), ME_LYRICBUF);
    }
    // The buffer keeps its grown size for the next song.
    EXPECT_GE(player.LyricBuffer.size(), 32768u);
}

TEST_F(ReaderTest, SysExIsStoredClassifiedAndKeepsItsLength)
{
    // With its start byte this message is 301 bytes long, more than the length byte of a record
    // can express.
    smf::Bytes big(299, 0x11);
    big.push_back(0xF7);
    smf::Track t;
    t.SysEx(0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7})
        .SysEx(10, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .SysEx(0, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7})
        .SysEx(5, {0x01, 0x02}, 0xF7)
        .SysEx(0, {})
        .SysEx(0, big);
    ASSERT_TRUE(Load(OneTrack(t)));
    EXPECT_TRUE(player.IsGS);
    EXPECT_TRUE(player.IsGM);
    EXPECT_TRUE(player.IsXG);
    // Data1 is the message's length with its status byte, data2 its index in SysExMessages. For
    // 301 bytes data1 holds 45, so the true length has to come from the stored message.
    ExpectEvents(SongEvents(), {{0, 0xF0, 11, 0, 0},
                      {10, 0xF0, 6, 1, 0},
                      {10, 0xF0, 9, 2, 0},
                      {15, 0xF7, 3, 3, 0},
                      {15, 0xF0, 1, 4, 0},
                      {15, 0xF0, 301 % 256, 5, 0}});
    const auto& list = player.SysExMessages();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[1], (std::vector<std::uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    // A message that began with F7 keeps that byte in front, which tells it from an ordinary F0
    // message.
    EXPECT_EQ(list[3], (std::vector<std::uint8_t>{0xF7, 0x01, 0x02}));
    // An empty message is stored too, as its status byte alone. Leaving it out would shift the
    // indexes of those after it.
    EXPECT_EQ(list[4], std::vector<std::uint8_t>{0xF0});
    EXPECT_EQ(list[5].size(), 301u);
    EXPECT_EQ(list[5].back(), 0xF7);
}

TEST_F(ReaderTest, SysExFamilies)
{
    struct Case {
        smf::Bytes body;
        bool gm, gs, xg;
    };
    // The first byte names the maker or a universal message, and for Roland (0x41) and Yamaha
    // (0x43) the third names the model. A body that ends before the model byte sets no flag, and
    // neither does another model.
    const Case cases[] = {
        {{0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7}, true, false, false}, // universal real time
        {{0x41, 0x10, 0x42}, false, true, false},
        {{0x41, 0x10, 0x16}, false, false, false},  // Roland, not GS
        {{0x43, 0x10, 0x4C}, false, false, true},
        {{0x43, 0x10}, false, false, false},        // too short for the model byte
        {{0x41}, false, false, false},
    };
    for (const Case& c : cases) {
        smf::Track t;
        t.SysEx(0, c.body);
        ASSERT_TRUE(Load(OneTrack(t)));
        EXPECT_EQ(player.IsGM, c.gm);
        EXPECT_EQ(player.IsGS, c.gs);
        EXPECT_EQ(player.IsXG, c.xg);
    }
}

TEST_F(ReaderTest, TextsNamesAndMarkers)
{
    smf::File f;
    f.tracks.resize(2);
    // The explicit length is needed because the literal would otherwise end at its zero byte. The
    // reader itself cuts the text there and keeps "seq".
    f.tracks[0].Meta(0, 0x02, "(c) first").Meta(0, 0x03, "Song").Meta(0, 0x03, "Song Title")
        .Meta(0, 0x00, std::string("seq\0junk", 8)).Meta(0, 0x7F, "vendor").Meta(0, 0x20, "\x01")
        .Meta(10, 0x06, "Verse").End();
    f.tracks[1].Meta(0, 0x02, std::string(300, 'c')).Meta(0, 0x04, "Piano").Meta(20, 0x07, "Cue")
        .Meta(0, 0x08, "program name").End();
    ASSERT_TRUE(Load(f));
    EXPECT_EQ(player.Copyright(), std::string(255, 'c'));
    // The last name in a track wins, and the unnamed second track still has its empty entry.
    EXPECT_EQ(Strings(player.TrackNames()), (std::vector<std::string>{"Song Title", ""}));
    EXPECT_EQ(Strings(player.Instruments()), (std::vector<std::string>{"", "Piano"}));
    // Vendor data, the channel prefix and the program name leave nothing in the text list.
    EXPECT_EQ(Strings(player.TextEvents()), std::vector<std::string>{"seq"});
    // Markers (06) and cue points (07) share one list and both get status 0x06; data2 is the index
    // in that list.
    EXPECT_EQ(Strings(player.MarkerList()), (std::vector<std::string>{"Verse", "Cue"}));
    ExpectEvents(EventsOf(0x06), {{10, 0x06, 0, 0, 0}, {20, 0x06, 0, 1, 0}});
}

TEST_F(ReaderTest, TrackLengthRepairs)
{
    // End of track 10 bytes before the declared end: the next track is found.
    smf::File early;
    early.tracks.resize(2);
    // The ten zero bytes lie inside the declared length. Reading on right after the end of track
    // would take them for the next chunk's header, so the reader must go by the declared end.
    early.tracks[0].NoteOn(0, 0, 60, 1).End().Raw(smf::Bytes(10, 0x00));
    early.tracks[1].NoteOn(7, 1, 61, 1).End();
    ASSERT_TRUE(Load(early));
    EXPECT_EQ(EventsOf(0x91).size(), 1u);
    EXPECT_EQ(player.ControlRecord().TrackCount, 2);

    // A track that runs past its declared length ends the whole reading
    // after the overrunning event, as a success.
    smf::File late;
    late.tracks.resize(2);
    late.tracks[0].NoteOn(0, 0, 60, 1).NoteOn(1, 0, 62, 1).NoteOn(1, 0, 64, 1).End();
    // Four bytes cover exactly the first note on: one of delta and three of message. The second
    // crosses the limit and is kept, and the third is never reached.
    late.tracks[0].declaredLength = 4;
    late.tracks[1].NoteOn(7, 1, 61, 1).End();
    ASSERT_TRUE(Load(late));
    EXPECT_EQ(EventsOf(0x90).size(), 2u);
    EXPECT_EQ(EventsOf(0x91).size(), 0u);

    // Fewer tracks than the header says: success at the end of the data.
    smf::File fewer = early;
    fewer.declaredTracks = 3;
    ASSERT_TRUE(Load(fewer));
    EXPECT_EQ(player.TrackNames().Count(), 2);
    // The count is of tracks found, not of the three that the header declares.
    EXPECT_EQ(player.ControlRecord().TrackCount, 2);

    // Track chunks beyond the header's count are not read.
    smf::File more = early;
    more.declaredTracks = 1;
    ASSERT_TRUE(Load(more));
    EXPECT_EQ(EventsOf(0x91).size(), 0u);
    EXPECT_EQ(player.ControlRecord().TrackCount, 1);
}

TEST_F(ReaderTest, FileCutOffInsideItsLastEvent)
{
    smf::Track t;
    t.NoteOn(0, 0, 60, 100).NoteOn(10, 0, 62, 100);
    smf::Bytes bytes = OneTrack(t).Build();
    // The five bytes are the velocity and the four of the end of track event: 00 FF 2F 00. The
    // velocity then reads as 0, and running out of data isn't an error.
    bytes.resize(bytes.size() - 5); // drop the velocity and the end of track
    ASSERT_TRUE(Load(bytes));
    EXPECT_TRUE(Events().back() == (Rec{10, 0x90, 62, 0, 0}));

    // A meta event whose text runs past the end keeps the bytes there.
    smf::Track m;
    m.Meta(0, 0x03, "Name");
    bytes = OneTrack(m).Build();
    // This time the five bytes are the "e" of "Name" and the end of track.
    bytes.resize(bytes.size() - 5);
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(player.TrackNames().Strings(0), "Nam");
}

TEST_F(ReaderTest, SmpteDivisionUsesTicksPerFrame)
{
    smf::Track t;
    t.NoteOn(0, 0, 60, 1);
    // The low byte, 0x28, is 40 ticks per frame. The frame rate in the high byte doesn't enter
    // into the division.
    ASSERT_TRUE(Load(OneTrack(t, 0xE728)));
    EXPECT_EQ(player.Division(), 40);
    EXPECT_EQ(player.ControlRecord().Division, 40);
}

TEST_F(ReaderTest, LengthAndBars)
{
    smf::Track t;
    t.NoteOn(0, 0, 60, 1).Tempo(960, 250000).NoteOff(960, 0, 60);
    ASSERT_TRUE(Load(OneTrack(t)));
    // The sum is 7,499,520 microseconds, cut to whole milliseconds. Exact tempos would give 7,500,
    // but the fractions of a microsecond per tick are dropped first.
    EXPECT_EQ(player.TotalTime(), 7499); // 960 x 5,208 + 960 x 2,604 microseconds
    EXPECT_EQ(player.TotalBars, 5);      // 1,920 ticks of 384 per bar
}

TEST_F(ReaderTest, LengthAndBarsFollowTheSongInTimeNotInReadingOrder)
{
    // The second track's tempo and time signature come earlier in the song
    // than the first track's, but later in the file.
    smf::File f;
    f.division = 96;
    // Track 0: 3/4 from tick 1,536, tempo 1,000,000 from 1,920, the last note
    // ends at 3,840. Track 1: 2/4 from tick 768, tempo 250,000 from 960.
    f.tracks.push_back(
        smf::Track().NoteOn(0, 0, 60, 1).TimeSig(1536, 3, 2).Tempo(384, 1000000).NoteOff(1920, 0, 60).End());
    f.tracks.push_back(smf::Track().TimeSig(768, 2, 2).Tempo(192, 250000).End());
    // In reading order the tempo at tick 1,920 comes before the one at 960, and the 3/4 before the
    // 2/4, so adding up spans in that order would go back in time. The changes of all tracks have
    // to be put in order of time first.
    ASSERT_TRUE(Load(f));
    // 960 ticks at 5,208, 960 at 2,604 and 1,920 at 10,416 microseconds.
    EXPECT_EQ(player.TotalTime(), (960 * 5208 + 960 * 2604 + 1920 * 10416) / 1000);
    // 768 ticks of 4/4 (384 a bar), 768 of 2/4 (192), 2,304 of 3/4 (288).
    EXPECT_EQ(player.TotalBars, 2 + 4 + 8);
}

// The first song sets flags, lists and texts that the second lacks, so anything still there after
// the second load was left over.
TEST_F(ReaderTest, EachLoadStartsFromAnEmptySong)
{
    smf::Track t;
    t.SysEx(0, {0x41, 0x10, 0x42, 0xF7}).Meta(0, 0x06, "A").Meta(0, 0x05, "la").Meta(0, 0x02, "(c)");
    ASSERT_TRUE(Load(OneTrack(t)));
    smf::Track u;
    u.SysEx(0, {0x7E, 0x7F, 0xF7}).Meta(0, 0x06, "B");
    ASSERT_TRUE(Load(OneTrack(u)));
    EXPECT_FALSE(player.IsGS);
    EXPECT_TRUE(player.IsGM);
    EXPECT_EQ(player.Copyright(), "");
    EXPECT_EQ(player.LyricLength, 0);
    ASSERT_EQ(player.SysExMessages().size(), 1u);
    EXPECT_EQ(player.SysExMessages()[0][1], 0x7E);
    EXPECT_EQ(Strings(player.MarkerList()), std::vector<std::string>{"B"});
    // The index is 0 again, so the marker list was emptied and not continued. The same goes for
    // the SysEx record below.
    ExpectEvents(EventsOf(0x06), {{0, 0x06, 0, 0, 0}});
    ExpectEvents(EventsOf(0xF0), {{0, 0xF0, 4, 0, 0}});
}

TEST_F(ReaderTest, MoreTextEventsThanTheListHoldsEvents)
{
    // Texts take no place in the event list but memory all the same.
    smf::Track t;
    for (int i = 0; i < MidiMaxEvents; ++i)
        t.Meta(0, 0x01, "");
    // Exactly MidiMaxEvents texts still fit. OneTrack takes the track by value and puts the end on
    // its copy, so t can grow by one more text afterwards.
    ASSERT_TRUE(Load(OneTrack(t)));
    EXPECT_EQ(player.TextEvents().Count(), MidiMaxEvents);
    t.Meta(0, 0x01, "");
    // This limit is reported by an exception that leaves LoadFile, not by a false result with an
    // error code, so callers have to be ready for both.
    EXPECT_THROW(Load(OneTrack(t)), EOutOfBuffers);
    EXPECT_FALSE(player.Loaded());
}

TEST_F(ReaderTest, MoreEventsThanTheListHolds)
{
    smf::Track t;
    t.NoteOn(0, 0, 60, 1);
    // These notes come on top of the first one and the three defaults, so the list overflows
    // before the track ends.
    for (int i = 0; i < MidiMaxEvents; ++i)
        t.Raw({0x00, 60, 1}); // running status
    EXPECT_THROW(Load(OneTrack(t)), EOutOfBuffers);
    EXPECT_FALSE(player.Loaded());
    // The next load works as ever.
    ASSERT_TRUE(Load(OneTrack(smf::Track())));
    // A song without events of its own still has the three default records.
    EXPECT_EQ(player.EventList().Count, 3);
}

} // namespace
