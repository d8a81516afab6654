// The database browser's rules, free of widgets: which records a selector
// value shows, the sort order of the list and the status line's text.
#pragma once

#include "app/Catalogue.h"
#include "platform/core/Gui.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tcr {

// The selector kinds, the index of the selector combo.
enum SelectorKind { skAll = 0, skFindResult, skArtists, skMakers, skDirectories, skTypes, skCustom };

// Whether a record gets a row under the kind and value (kind 1 shows the
// find results instead and matches nothing here).
bool MatchesSelector(int kind, const std::string& value, const TMidiFile& rec);

// The records of the list that match, in list order.
RecordRefs FilterRecords(const RecordList& list, int kind, const std::string& value);

// Negative, zero or positive: the list's order by a column (0 to 11).
int CompareRecords(const TMidiFile& a, const TMidiFile& b, int column);

// Sorts ascending by the column; records that compare equal keep their order.
void SortRecords(RecordRefs& list, int column);
void SortRecords(RecordList& list, int column);

// "3 Files (292 KBytes) Selected" for a number of rows and their total size.
std::string SelectionText(std::int64_t count, std::int64_t totalBytes);
// "<path>\<name> (<size> Bytes) Selected" for one selected record.
std::string OneFileText(const TMidiFile& rec);

// The caption of a header section of the given width: the column's name
// cut at its end with "..." to the width less 4 (as measured).
std::string HeaderCaption(int column, const TTextMeasure& measure, int sectionWidth);

// " <kind>: <value> (<rows> of <total> Files Visible)".
std::string SelectorCaption(const std::string& kind, const std::string& value, std::int64_t rows,
                            std::int64_t total);

} // namespace tcr
