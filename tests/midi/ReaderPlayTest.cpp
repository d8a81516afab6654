// midiinfo --play --record: a short song plays through the player and its
// timers on the recording device, every channel message arrives in order
// and in time, and the song's end stops the player.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/midi/ReaderFixture.h"

using namespace tcr;
using namespace tcr::test;

namespace {

struct Line {
    long long us;
    std::vector<int> bytes;
};

TEST_F(ReaderTest, PlayedSongArrivesInOrderAndEnds)
{
    smf::Bytes sysex(298, 0x11);
    sysex.insert(sysex.begin(), 0x7D); // non-commercial: no reset
    sysex.push_back(0xF7);
    smf::Track t;
    t.NoteOn(0, 0, 60, 100).NoteOn(24, 1, 64, 90).Ev(24, {0xC2, 5}).SysEx(0, sysex)
        .NoteOff(48, 0, 60).NoteOff(2, 1, 64, 10); // equal times may swap in the sort
    path = PathFor("play.mid");
    smf::WriteFile(path, OneTrack(t).Build());
    const std::string record = PathFor("play.txt");

    const char* bin = std::getenv("TCR95_BIN_DIR");
    std::string cmd = std::string(bin ? bin : ".") + "/midiinfo --play '" + path + "' --record '" + record +
                      "' >/dev/null 2>&1";
    int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0) << "the song did not play to its end";

    std::ifstream in(record);
    std::vector<Line> lines;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream ls(text);
        Line l;
        ls >> l.us;
        std::string hex;
        while (ls >> hex)
            l.bytes.push_back(std::stoi(hex, nullptr, 16));
        lines.push_back(l);
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].us, 0);

    std::vector<int> body(sysex.begin(), sysex.end());
    body.insert(body.begin(), 0xF0);
    const std::vector<std::vector<int>> song = {
        {0x90, 60, 100}, {0x91, 64, 90}, {0xC2, 5}, body, {0x80, 60, 0}, {0x81, 64, 10}};
    // The song's messages, in order, among the player's own resets.
    std::vector<long long> at;
    std::size_t next = 0;
    for (const Line& l : lines)
        if (next < song.size() && l.bytes == song[next]) {
            at.push_back(l.us);
            ++next;
        }
    ASSERT_EQ(next, song.size()) << "message " << next << " of the song did not arrive in order";
    // 48 ticks at 5,208 microseconds, then 48 more: generous margins.
    EXPECT_NEAR(double(at[2] - at[0]), 249984.0, 150000.0);
    EXPECT_NEAR(double(at[4] - at[0]), 499968.0, 150000.0);
    ::unlink(path.c_str());
    ::unlink(record.c_str());
}

} // namespace
