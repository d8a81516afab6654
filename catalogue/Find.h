// The text search of the Find command: which records hold a text in a
// chosen field.
#pragma once

#include "catalogue/MidiFile.h"

#include <string_view>
#include <vector>

namespace tcr {

// The fields, in the order of the find dialog's list.
enum class TFindField { AnyField = 0, Filename, Directory, Artist, Title, Maker, Comment };

// The records whose field holds Text, in catalogue order. Text is compared
// with its letters A-Z made lower case, against: "Any Field" the name and
// the folder as stored followed by artist, title, maker and comment in
// lower case, joined without separators; "Filename", "Directory" and the
// others that field in lower case. An empty text is found nowhere.
std::vector<TMidiFile*> FindRecords(const TMidiFileList& records, TFindField field, std::string_view text);

} // namespace tcr
