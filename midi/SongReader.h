// Song information for the catalogue (catalogue/SongInfo.h): what a player
// holds after TMidiPlayer::LoadFile, and the one-pass reader that the folder
// scan uses, which gives the same answers without a player.
#pragma once

#include "catalogue/SongInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tcr {

class TMidiPlayer;

// What Player holds after a load that returned Ok. WithTitle fills Title.
TSongInfo SongInfoOf(const TMidiPlayer& player, bool ok, bool withTitle);

// Refreshes Rec from the song Player has just loaded (catalogue/SongInfo.h).
void UpdateMidiFileInfo(TMidiFile& rec, const TMidiPlayer& player, bool useTitle);

// Reads a song's information in one pass, without a player or an event
// list: the answers of LoadFile followed by SongInfoOf, several times
// faster (SongInfoReader.cpp). A pipe or a device fails as "File Open"
// without blocking.
class TSongInfoReader final : public TSongReader {
public:
    TSongInfo Read(const std::string& path, bool withTitle) override;

private:
    std::vector<std::uint8_t> buffer_;
};

} // namespace tcr
