// Song information from a player that has loaded a song.
#include "midi/SongReader.h"

#include "midi/SmfReader.h"
#include "midi/Midiplay.h"
#include "platform/core/StringList.h"

namespace tcr {

// Copies what a player holds after a load into a TSongInfo, which the second function passes to
// the catalogue's overload to refresh a file's record.
TSongInfo SongInfoOf(const TMidiPlayer& player, bool ok, bool withTitle)
{
    TSongInfo info;
    info.Ok = ok;
    info.Filedate = player.Filedate();
    // After a failed load only Ok, the file date and the error name are filled in.
    if (!ok) {
        info.ErrorName = MidiErrorName(player.Error());
        return info;
    }
    info.TotalTime = player.TotalTime();
    if (player.TrackNames().Count() > 0)
        info.FirstTrackName = player.TrackNames().Strings(0);
    info.Maker = player.GetMaker();
    // GetTitle takes the maker as input, so Maker must be set before this step.
    if (withTitle)
        info.Title = player.GetTitle(TShortString<40>(info.Maker).str());
    info.TypeFlags = std::uint8_t((player.IsGM ? mfGM : 0) | (player.IsGS ? mfGS : 0) |
                                  (player.IsXG ? mfXG : 0) | (player.IsKaraoke ? mfKaraoke : 0) |
                                  (player.IsSoftKaraoke ? mfSoftKaraoke : 0));
    return info;
}

void UpdateMidiFileInfo(TMidiFile& rec, const TMidiPlayer& player, bool useTitle)
{
    // Ok is fixed at true here, so call this only after a successful load.
    UpdateMidiFileInfo(rec, SongInfoOf(player, true, useTitle), useTitle);
}

} // namespace tcr
