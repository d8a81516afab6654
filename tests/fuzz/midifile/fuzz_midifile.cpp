// LoadFile on arbitrary bytes: no crash, no hang, no sanitizer report, and
// a loaded song's records point only into the player's own lists.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "midi/SmfReader.h"
#include "midi/Midiplay.h"
#include "platform/core/StringList.h"

using namespace tcr;

namespace {

// Aborting makes the fuzzer keep the input as a crash, with the broken rule on stderr.
void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_midifile: %s\n", what);
        std::abort();
    }
}

void CheckSong(TMidiPlayer& player)
{
    const TMidiStream& list = player.EventList();
    const auto& sysex = player.SysExMessages();
    for (int i = 0; i < list.Count; ++i) {
        const TMidiEventRec& e = *list.EventAt(i);
        if (e.Status == 0xF0 || e.Status == 0xF7) {
            // This check must come first, since the next two index the list with Data2. Data1
            // holds the low byte of the length: a message of 300 bytes has 44.
            Check(e.Data2 < sysex.size(), "SysEx index outside the list");
            Check(sysex[e.Data2].size() % 256 == e.Data1, "SysEx length");
            Check(sysex[e.Data2][0] == e.Status, "SysEx status");
        } else if (e.Status == ME_LYRIC) {
            Check(e.Data2 < player.LyricLength, "lyric outside the buffer");
        } else if (e.Status == ME_MARKER) {
            Check(e.Data2 < player.MarkerList().Count(), "marker index outside the list");
        }
    }
    // Together with the lyric check in the loop this keeps each lyric offset inside the buffer.
    Check(player.LyricLength <= std::int32_t(player.LyricBuffer.size()), "lyric length");
    Check(player.TrackNames().Count() == player.Instruments().Count(), "one name per track");
    Check(player.TrackNames().Count() >= 1, "a loaded song has a track");
    // The results are not compared; the calls run for the faults they might provoke on odd texts.
    std::string maker = player.GetMaker();
    std::string title = player.GetTitle(maker.substr(0, 40));
    (void)title;
    player.EventList().Sort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Shared by all inputs, so a load must also drop the song before it, even when it fails.
    static TMidiPlayer player;
    static int fd = ::memfd_create("fuzz_midifile", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0)
        return 0;
    // The descriptor still holds the last input. Without the truncation, 10 bytes written after
    // 100 would leave 90 old ones behind.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size))
        return 0;
    try {
        if (player.LoadFile(path))
            CheckSong(player);
        else
            Check(player.EventList().Count == 0 && !player.Loaded(), "a failed load leaves no song");
    } catch (const EOutOfBuffers&) {
        // More than 131,072 events: reported to the caller, as designed.
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
