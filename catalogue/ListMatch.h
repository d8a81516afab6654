// Catalogue lists (one song a line: file name, artist, title in delimited
// columns) and their cross-match against the catalogue: every record whose
// file name equals a line's file-name column, ignoring the case of A-Z and
// the folder part, is found; in import mode it also takes the line's
// artist and title.
#pragma once

#include "catalogue/MidiFile.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tcr {

// How the list is laid out. Columns count from 0; rows from 1.
struct TListLayout {
    std::string Qualifier;  // empty for none, else one character
    char Delimiter = '\t';
    int FirstRow = 1;
    int FileCol = 0, ArtistCol = 1, TitleCol = 2;
};

// The kept lines of a list file: split at CR LF, LF or CR; a line that is
// empty once blanks and control characters are trimmed is dropped; the
// others are kept untrimmed, in order. Texts stay Windows-1252 bytes.
std::vector<std::string> ReadListLines(std::string_view data);

// The fields of a line: a leading qualifier is dropped; the line is cut at
// every qualifier + delimiter + qualifier (the delimiter alone without a
// qualifier), each field trimmed; the rest, less its last character when
// there is a qualifier, trimmed, is the last field. No escapes.
void SplitListLine(std::vector<std::string>& fields, std::string_view line, std::string_view qualifier,
                   char delimiter);

// The name part of a file-name field: the text after its last "\", ":" or "/".
std::string_view ListFileName(std::string_view field);

// The text a preview cell shows for a field the line lacks.
inline constexpr std::string_view NoDataText = "#No Data";

// Up to MaxRows lines from the first row on, each as its file-name, artist
// and title fields. Complete when there is at least one row and no cell
// shows NoDataText.
struct TListPreview {
    std::vector<std::array<std::string, 3>> Rows;
    bool Complete = false;
};
TListPreview PreviewList(const std::vector<std::string>& lines, const TListLayout& layout, int maxRows = 20);

// What the cross-match reports: Line is called before each line from the
// first row on, with its index in Lines (from 0) and the matches so far;
// False stops the run there.
class TMatchProgress {
public:
    virtual ~TMatchProgress() = default;
    virtual bool Line(int index, int matched) = 0;
};

struct TMatchResult {
    std::vector<TMidiFile*> Found; // a record once per line that matched it
    int Matched = 0;
    bool Stopped = false;          // the progress stopped the run
    bool Failed = false;           // a line lacked a field that was needed
};

// Marks every matched record with mfUserTitle; in import mode (FindMode
// False) sets its artist and title from the line (cut to 40 characters).
// A line that lacks the file-name column, or in import mode a matching
// line that lacks the artist or title column, ends the run with Failed;
// what was matched before stays. Works through an index of the names:
// about records + lines steps.
TMatchResult CrossMatch(const TMidiFileList& records, const std::vector<std::string>& lines,
                        const TListLayout& layout, bool findMode, TMatchProgress* progress);

// The same run comparing every line with every record; kept as the
// reference.
TMatchResult CrossMatchPerLine(const TMidiFileList& records, const std::vector<std::string>& lines,
                               const TListLayout& layout, bool findMode, TMatchProgress* progress);

} // namespace tcr
