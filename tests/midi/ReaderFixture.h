// A player and a temporary file per test, for the reader's tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "midi/SmfReader.h"
#include "midi/Midiplay.h"
#include "platform/core/StringList.h"
#include "tests/support/SmfWriter.h"

namespace tcr::test {

class ReaderTest : public ::testing::Test {
protected:
    // A folder of its own for each test, so tests can run side by side.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = ::testing::TempDir() + "/reader_" + std::to_string(::getpid()) + "_" +
              info->test_suite_name() + "_" + info->name();
        ::mkdir(dir.c_str(), 0700);
    }
    void TearDown() override { ::rmdir(dir.c_str()); }
    std::string PathFor(const std::string& name) const { return dir + "/" + name; }
    bool Load(const smf::Bytes& bytes, const std::string& name = "song.mid")
    {
        path = PathFor(name);
        smf::WriteFile(path, bytes);
        struct Remove {
            const std::string& p;
            ~Remove() { ::unlink(p.c_str()); }
        } remove{path};
        return player.LoadFile(path);
    }
    bool Load(const smf::File& file, const std::string& name = "song.mid") { return Load(file.Build(), name); }

    // The event list in list (reading) order.
    std::vector<TMidiEventRec> Events() const
    {
        std::vector<TMidiEventRec> out;
        const TMidiStream& list = player.EventList();
        for (int i = 0; i < list.Count; ++i)
            out.push_back(*list.EventAt(i));
        return out;
    }
    // The records after the three defaults at the start of every song.
    std::vector<TMidiEventRec> SongEvents() const
    {
        std::vector<TMidiEventRec> out = Events();
        out.erase(out.begin(), out.begin() + std::min<std::size_t>(3, out.size()));
        return out;
    }
    std::vector<TMidiEventRec> EventsOf(std::uint8_t status) const
    {
        std::vector<TMidiEventRec> out;
        for (const TMidiEventRec& e : Events())
            if (e.Status == status)
                out.push_back(e);
        return out;
    }
    static std::vector<std::string> Strings(const TStringList& list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.Count(); ++i)
            out.push_back(list.Strings(i));
        return out;
    }
    std::string Lyrics() const
    {
        return std::string(reinterpret_cast<const char*>(player.LyricBuffer.data()),
                           std::size_t(player.LyricLength));
    }

    TMidiPlayer player;
    std::string dir;
    std::string path;
};

// A one-track format-0 file at division 96 with the given events (End added).
inline smf::File OneTrack(smf::Track track, int division = 96)
{
    smf::File f;
    f.format = 0;
    f.division = division;
    f.tracks.push_back(std::move(track.End()));
    return f;
}

} // namespace tcr::test
