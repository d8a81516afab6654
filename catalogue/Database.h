// The database file (".dat"): quoted, TAB-separated text with a header row,
// one record a line, CR LF line ends (CR, LF and CR LF are all read).
// LoadDatabase also reads the older unquoted layout. SaveDatabase writes a
// temporary file FileName + "$" + six random characters (created anew, never
// through a link), flushes it to disk and renames it over FileName, so the
// old or the new database is whole at every moment. A FileName that is the
// user's own symbolic link is saved to the file the link leads to.
#pragma once

#include "catalogue/MidiFile.h"

#include <string>

namespace tcr {

class TProgressBar;

// Frees every record in List, then fills it with the file's records in file
// order. True when the file was read to its end or does not exist (List
// then stays empty, nothing is reported). After an error (a file that is
// there but cannot be opened or is no regular file, an incompatible older
// header, a line that does not parse, a read error) List
// keeps the records of the lines before the failing one, a stop box owned
// by OwnerWnd says "Unable to load (part of) the database, aborting
// startup..." ("Tunecrate Error..."), and the result is False. Progress may
// be null.
bool LoadDatabase(void* ownerWnd, const std::string& fileName, TMidiFileList& list, int capacity,
                  TProgressBar* progress);

// Writes List to FileName with Quote around every field (the zero character
// for none) and Delim between fields; every caller passes '"' and '\t'.
// False when the "$" file cannot be created (a "File Error..." box; the
// database untouched). True otherwise, also when the final rename fails (a
// box names the "$" file that holds the data). A write error raises
// EInOutError; the "$" file is then removed and the database untouched.
bool SaveDatabase(const std::string& fileName, const TMidiFileList& list, char quote, char delim);

} // namespace tcr
