// The playlist's rules, free of widgets: the caption of an entry, the
// ".mpl" playlist file (one full path per line, lines ending CR LF), and
// which entry the transport moves to.
//
// A playlist is a string list whose entries are captions with their
// TMidiFile as the attached object; the records belong to the database,
// the playlist only refers to them.
#pragma once

#include "catalogue/MidiFile.h"

#include <string>
#include <string_view>

namespace tcr {

class TStringList;

// Title + "-" + Artist; the file name when that is shorter than 3
// characters.
std::string PlaylistCaption(const TMidiFile& rec);

// Appends an entry for the record with its caption.
void AddPlaylistEntry(TStringList& items, TMidiFile* rec);

// The folder and the file name that one playlist line names. The line is
// split at its last "/"; a line without "/" was written on Windows and is
// split at its last "\" or ":". A line without any of them is a bare name
// with an empty folder.
struct PlaylistLine {
    std::string folder;
    std::string name;
};
PlaylistLine SplitPlaylistLine(std::string_view line);

// Replaces the entries with the database's records named by the lines of
// the file, in file order; every record whose Path and Name equal a line's
// folder and name (exactly) is added, so a line may add several entries or
// none. False, with the entries unchanged, when the name does not end in
// ".mpl" (in any case) or the file cannot be opened or read.
bool LoadPlaylist(TStringList& items, const TMidiFileList& database, const std::string& fileName);

// Writes one line per entry, its record's Path + "/" + Name. False when the
// name does not end in ".mpl" or the file cannot be created, written or
// closed; an existing file is then left as it was.
bool SavePlaylist(const TStringList& items, const std::string& fileName);

// The entry the transport goes to, or -1 for none.
//   Previous / Next: the neighbour of the selected entry, when there is one.
int PreviousEntry(int selected, int count);
int NextEntry(int selected, int count);
//   At the end of a song: the next entry; after the last one, entry 0 when
//   Repeat is down; else none. An empty playlist has none.
int EntryAfterSongEnd(int selected, int count, bool repeat);
//   Once a second while the intro scan is on: the next entry when the song
//   has played longer than the intro time and is not the last; else none.
int EntryAfterIntro(bool introScan, int currentTime, int introTime, int selected, int count);

} // namespace tcr
