// The database file (".dat"): quoted, TAB-separated text with a header row,
// one record a line, CR LF line ends. LoadDatabase also reads the older
// unquoted layout. SaveDatabase writes FileName + "$", flushes it to disk
// and renames it over FileName, so the old or the new database is whole at
// every moment.
#pragma once

#include "catalogue/MidiFile.h"

#include <string>

namespace tcr {

class TProgressBar;

// Frees every record in List, then fills it with the file's records in file
// order. True when the file was read to its end or cannot be opened at all
// (List then stays empty, nothing is reported). After an error (an
// incompatible older header, a line that does not parse, a read error) List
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
// box says the data is in the "$" file). A write error raises EInOutError;
// the "$" file is then left in place and the database untouched.
bool SaveDatabase(const std::string& fileName, const TMidiFileList& list, char quote, char delim);

} // namespace tcr
