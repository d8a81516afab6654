// The reader against an independent one (Python's mido) on generated files:
// the channel messages in time order and the song length must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <tuple>

#include "tests/midi/ReaderFixture.h"
#include "tests/support/SongGen.h"

using namespace tcr;
using namespace tcr::test;

namespace {

using Msg = std::tuple<std::int64_t, int, int, int>; // tick, status, data1, data2

// What the peer reported for one file. The length stays at -1 when no length line came for it,
// which the test's upper bound then rejects, as any song that lasts a millisecond or more is over
// -1 + 1.
struct PeerSong {
    double lengthMs = -1;
    std::vector<Msg> messages;
};

// The probe and the real run share this path, so a module found by the one is there for the other.
const char* Python = "/usr/bin/python3";

// Success is an exit status of 0 from the import. A missing interpreter, a missing module or a
// shell that can't start all give another value, and the test is skipped instead of failing.
bool PeerAvailable()
{
    std::string cmd = std::string(Python) + " -c 'import mido' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Runs the script once for all the paths and sorts its output lines by file. The keys are the
// paths as the script prints them back, so they must match the given ones to the letter. A path
// may hold no single quote, which would end the shell's quoting, and no space, at which the
// reading of the "file" line stops.
std::map<std::string, PeerSong> ReadWithPeer(const std::vector<std::string>& paths)
{
    const char* src = std::getenv("TCR95_TEST_SOURCE_DIR");
    std::string cmd = std::string(Python) + " " + (src ? src : ".") + "/tests/midi/crosscheck.py";
    for (const std::string& p : paths)
        cmd += " '" + p + "'";
    std::map<std::string, PeerSong> out;
    std::FILE* pipe = ::popen(cmd.c_str(), "r");
    // An empty result isn't taken for agreement: the test asserts that each path is in the map.
    if (!pipe)
        return out;
    char line[512];
    // Points into the map at the file being read. Inserting into a std::map leaves its other
    // elements where they are, so the pointer stays good until the next "file" line moves it on.
    PeerSong* song = nullptr;
    // An output line has to fit in 511 characters, or fgets hands it over in pieces and the later
    // pieces are parsed as lines of their own.
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        if (tag == "file") {
            std::string p;
            in >> p;
            song = &out[p];
        } else if (song && tag == "length") {
            in >> song->lengthMs;
        } else if (song && tag == "ev") {
            std::int64_t t;
            int s, a, b;
            in >> t >> s >> a >> b;
            // Messages keep the order in which they were printed, and the test compares them
            // position by position.
            song->messages.emplace_back(t, s, a, b);
        }
    }
    ::pclose(pipe);
    return out;
}

// One kind of song to generate. The seed picks the song and also names its file, so no two layouts
// may share one: seed 5 gives 5.mid.
struct Layout {
    const char* name;
    std::uint32_t seed;
    smf::SongOptions options;
};

// Starts from the default options and applies one edit, so each row of the table states just what
// sets it apart.
smf::SongOptions With(std::function<void(smf::SongOptions&)> edit)
{
    smf::SongOptions o;
    edit(o);
    return o;
}

TEST_F(ReaderTest, AgreesWithAnIndependentReader)
{
    if (!PeerAvailable())
        GTEST_SKIP() << "python3-mido is not installed";
    const Layout layouts[] = {
        {"format 0", 1, With([](auto& o) { o.format = 0; o.tracks = 1; o.eventsPerTrack = 600; })},
        {"format 1", 2, With([](auto&) {})},
        {"no running status", 3, With([](auto& o) { o.runningStatus = false; })},
        {"many tempos", 4, With([](auto& o) { o.tempos = 40; o.eventsPerTrack = 400; })},
        {"division 100, whole microseconds per tick", 5, With([](auto& o) { o.division = 100; o.tempos = 0; })},
        {"plain, no extras", 6, With([](auto& o) { o.sysex = o.lyrics = o.markers = false; o.tempos = 0; })},
        {"long deltas", 7, With([](auto& o) { o.maxDelta = 20000; o.eventsPerTrack = 50; o.tracks = 8; })},
        {"sixteen tracks", 8, With([](auto& o) { o.tracks = 16; o.eventsPerTrack = 100; })},
    };
    std::vector<std::string> paths;
    // All files are written before the peer starts, so one run of the script serves them all.
    // paths[i] belongs to layouts[i], which the loop below relies on.
    for (const Layout& l : layouts) {
        paths.push_back(PathFor(std::to_string(l.seed) + ".mid"));
        smf::WriteFile(paths.back(), smf::RandomSong(l.seed, l.options).Build());
    }
    std::map<std::string, PeerSong> peer = ReadWithPeer(paths);

    for (std::size_t i = 0; i < std::size(layouts); ++i) {
        SCOPED_TRACE(layouts[i].name);
        const std::string& p = paths[i];
        ASSERT_TRUE(player.LoadFile(p));
        // This has to come before the lookup, because operator[] on a missing path would insert an
        // empty song and hide that the peer had skipped the file.
        ASSERT_EQ(peer.count(p), 1u) << "the peer did not read " << p;
        const PeerSong& other = peer[p];

        // The channel messages, ordered by time; ties in reading order, as
        // the peer merges its tracks.
        std::vector<Msg> ours;
        const TMidiStream& list = player.EventList();
        for (int k = 0; k < list.Count; ++k) {
            const TMidiEventRec& e = *list.EventAt(k);
            // Statuses 0x80 to 0xEF are the channel messages. The tempo, time signature and key
            // records (0x51, 0x58, 0x59), lyrics and SysEx stand in the same list and drop out
            // here.
            if (e.Status >= 0x80 && e.Status < 0xF0)
                ours.emplace_back(e.Time, e.Status, e.Data1, e.Data2);
        }
        // Only the tick is compared. Comparing whole tuples would put a note off (0x80) ahead of a
        // note on (0x90) at the same tick, whatever order the tracks gave them.
        std::stable_sort(ours.begin(), ours.end(),
                         [](const Msg& a, const Msg& b) { return std::get<0>(a) < std::get<0>(b); });
        ASSERT_EQ(ours.size(), other.messages.size());
        EXPECT_TRUE(ours == other.messages);
        // Two empty lists would agree too, so the song must have some substance.
        EXPECT_GT(ours.size(), 50u);

        // The length: ours takes whole microseconds per tick (the tempo
        // divided by the division, truncated), so it may fall short of the
        // exact length by under a microsecond per tick.
        const double slack = double(list.MaxTime) / 1000.0 + 1.0;
        // The extra millisecond allows for rounding. Truncation can only shorten our length, so
        // the upper bound needs no more than that, while the lower one takes the full slack:
        // 10,000 ticks allow 10 + 1 ms.
        EXPECT_LE(player.TotalTime(), other.lengthMs + 1.0);
        EXPECT_GE(player.TotalTime(), other.lengthMs - slack);
        // With no remainder nothing is lost per tick (500,000 / 100 is 5,000 exactly), so the two
        // lengths may differ only by the cut to whole milliseconds.
        if (layouts[i].options.division == 100 && layouts[i].options.tempos == 0) {
            EXPECT_EQ(player.TotalTime(), std::int32_t(std::floor(other.lengthMs)));
        }
        ::unlink(p.c_str());
    }
}

} // namespace
