// The midiinfo tool: its JSON, its exit codes, and playing a short song on
// the recording device.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/midi/ReaderFixture.h"

using namespace tcr;
using namespace tcr::test;

namespace {

// Runs the built midiinfo program through a shell and checks its exit status and printed text,
// mostly for small MIDI files that the tests write first. Midiinfo() collects both results in a
// ToolRun. The tests search the JSON for fragments instead of parsing it, so the expected strings
// depend on the tool's exact spacing and key layout. The loader test opens its own pipe, because
// it needs the stderr that Midiinfo() discards.
struct ToolRun {
    // Stays -1, which no exit status can be, when the pipe does not open.
    int status = -1;
    std::string out;
};

ToolRun Midiinfo(const std::string& args)
{
    const char* bin = std::getenv("TCR95_BIN_DIR");
    // The shell splits args into words, so a path has to go through Quote() first.
    std::string cmd = std::string(bin ? bin : ".") + "/midiinfo " + args + " 2>/dev/null";
    ToolRun r;
    std::FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe)
        return r;
    char buf[4096];
    std::size_t n;
    // Read up to end of file before pclose(), or a tool still writing would lose its pipe.
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        r.out.append(buf, n);
    int st = ::pclose(pipe);
    // WEXITSTATUS means something only after a normal exit; any other end gives -1, so it cannot
    // pass for 0, 1 or 2.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Single quotes stop the shell from expanding anything inside; s itself must not contain one.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

TEST_F(ReaderTest, MidiinfoPrintsTheSongAsJson)
{
    smf::File f;
    f.tracks.resize(2);
    f.tracks[0].Meta(0, 0x03, "MY SONG;Artist").Meta(0, 0x02, "\xA9 1996 Tune 1000 \"Corp\"")
        .Meta(10, 0x06, "Intro").End();
    // The deltas add up to 5 + 5 + 96 = 106 ticks; at 96 ticks per beat and 500000 microseconds
    // per beat that is the 552 ms expected below.
    f.tracks[1].Meta(0, 0x04, "Piano").Meta(0, 0x01, "caf\xE9").Meta(5, 0x05, "Hel").Meta(5, 0x05, "lo")
        .SysEx(0, {0x41, 0x10, 0x42, 0x12, 0xF7}).NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).End();
    path = PathFor("caf\xC3\xA9.mid"); // a UTF-8 name stays as it is
    smf::WriteFile(path, f.Build());
    ToolRun r = Midiinfo(Quote(path));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("/caf\xC3\xA9.mid\","), std::string::npos) << r.out;
    for (const char* want : {"\"loaded\": true", "\"error\": \"Undefined\"", "\"format\": 1",
                             "\"division\": 96", "\"tracks\": 2", "\"total_time_ms\": 552",
                             "\"copyright\": \"\xC2\xA9 1996 Tune 1000 \\\"Corp\\\"\"",
                             "\"track_names\": [\"MY SONG;Artist\", \"\"]", "\"instruments\": [\"\", \"Piano\"]",
                             "\"text_events\": [\"caf\xC3\xA9\"]", "\"markers\": [\"Intro\"]",
                             "\"lyrics\": \"Hello\"", "\"lyric_length\": 5", "\"is_gs\": true",
                             "\"is_gm\": false", "\"maker\": \"Tune 1000\"", "\"title\": \"My Song\"",
                             "\"event_count\": 9",
                             "\"events_by_status\": {\"0x05\": 2, \"0x06\": 1, \"0x51\": 1, \"0x58\": 1, "
                             "\"0x59\": 1, \"0x80\": 1, \"0x90\": 1, \"0xF0\": 1}"})
        EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;
    // The closing quote and colon keep this from matching "events_by_status".
    EXPECT_EQ(r.out.find("\"events\":"), std::string::npos);

    ToolRun e = Midiinfo("--events " + Quote(path));
    EXPECT_EQ(e.status, 0);
    EXPECT_NE(e.out.find("[0, \"0x51\", 0, 0, 500000]"), std::string::npos) << e.out;
    // Sorted: the note-off at 106 comes last.
    EXPECT_NE(e.out.find("[106, \"0x80\", 60, 0, 0]\n  ]"), std::string::npos) << e.out;
    ::unlink(path.c_str());
}

TEST_F(ReaderTest, MidiinfoExitCodes)
{
    path = PathFor("bad.mid");
    // A complete header with format 2, one track and division 96.
    smf::WriteFile(path, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 2, 0, 1, 0, 96});
    ToolRun bad = Midiinfo(Quote(path));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("\"error\": \"Format Not Supported\""), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("\"loaded\": false"), std::string::npos);
    EXPECT_EQ(Midiinfo(Quote(PathFor("none.mid"))).status, 1);

    smf::Track full;
    full.NoteOn(0, 0, 60, 1);
    // Running status: delta 0, note 60, velocity 1. With the note before the loop this makes
    // MidiMaxEvents + 1 events, so the load ends in an exception whose text the tool prints as the
    // error.
    for (int i = 0; i < MidiMaxEvents; ++i)
        full.Raw({0x00, 60, 1});
    smf::WriteFile(path, OneTrack(full).Build());
    ToolRun over = Midiinfo(Quote(path));
    EXPECT_EQ(over.status, 1);
    EXPECT_NE(over.out.find("\"error\": \"Out of buffers\""), std::string::npos) << over.out.substr(0, 200);

    // The tool rejects each of these while checking its arguments, before it loads a file, so
    // x.mid need not exist.
    for (const char* args : {"", "--bogus x.mid", "a.mid b.mid", "--device 1 x.mid", "--play x.mid --device",
                             "--play --events x.mid", "--play x.mid --device nine"})
        EXPECT_EQ(Midiinfo(args).status, 2) << args;
    ::unlink(path.c_str());
}

TEST_F(ReaderTest, MidiinfoReadsWithoutLoadingAnyAudioLibrary)
{
    path = PathFor("song.mid");
    smf::WriteFile(path, OneTrack(smf::Track().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60)).Build());
    // The dynamic loader lists every library it loads, dlopen included.
    const char* bin = std::getenv("TCR95_BIN_DIR");
    // The order of the redirections matters: stderr, where the loader writes its trace, goes to
    // the pipe first, and only then is stdout dropped.
    const std::string cmd =
        "LD_DEBUG=files " + std::string(bin ? bin : ".") + "/midiinfo " + Quote(path) + " 2>&1 >/dev/null";
    std::string loaded;
    if (std::FILE* pipe = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
            loaded.append(buf, n);
        ::pclose(pipe);
    }
    // Without this check an empty trace would pass the loop below, which only looks for names that
    // are absent.
    ASSERT_NE(loaded.find("file=libc.so"), std::string::npos) << "no loader trace: " << loaded.substr(0, 300);
    for (const char* audio : {"libfluidsynth", "libasound", "libpulse", "libjack", "libSDL2"})
        EXPECT_EQ(loaded.find(std::string("file=") + audio), std::string::npos) << audio << " was loaded";
    ::unlink(path.c_str());
}

} // namespace
