// Changes the user makes to records in place: artist, title or comment of
// several records at once, and the drive letter of their folders.
#pragma once

#include "catalogue/MidiFile.h"

#include <span>
#include <string_view>

namespace tcr {

enum class TInfoField { Artist, Title, Comment };

// Writes Text into the field of every record where it differs (case
// counts), cut to the field's 40 or 80 characters; a changed title also
// sets mfUserTitle. True when any record changed.
bool ApplyInfoText(std::span<TMidiFile* const> records, TInfoField field, std::string_view text);

// Gives every record whose folder begins with the character From (exactly,
// case counts) the character To in its place. Empty folders stay.
void MapDrivePaths(const TMidiFileList& records, char from, char to);

} // namespace tcr
