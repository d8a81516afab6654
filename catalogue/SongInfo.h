// What a read of a song file tells the catalogue, apart from the player that
// read it, and the two ways a record takes it: the folder scan's fill of a
// record it has just made, and the refresh of a record made by a quick scan
// or a drop. The reader that fills a TSongInfo lives in midi/SongReader.h.
#pragma once

#include "catalogue/MidiFile.h"

#include <cstdint>
#include <exception>
#include <string>

namespace tcr {

struct TSongInfo {
    bool Ok = false;
    std::string ErrorName;       // the reader's name of the failure when not Ok
    std::int32_t TotalTime = 0;  // milliseconds
    std::string FirstTrackName;  // the name of the first track, or empty
    std::string Maker;           // the maker rule's answer, or empty
    std::string Title;           // the title rule's answer for Maker cut to 40; only when asked for
    std::uint8_t TypeFlags = 0;  // mfGM, mfGS, mfXG, mfKaraoke, mfSoftKaraoke
    std::int32_t Filedate = 0;   // the file's DOS date-time, 0 when it has none
    // An exception the reader let through (a song larger than the event
    // list holds); the read then counts as neither success nor failure.
    std::exception_ptr Raised;
};

// Reads one file. Each reader is used by one thread at a time.
class TSongReader {
public:
    virtual ~TSongReader() = default;
    // WithTitle asks for TSongInfo::Title. A reader exception comes back in
    // Raised, never thrown.
    virtual TSongInfo Read(const std::string& path, bool withTitle) = 0;
};

// The scan's fill of a record after a successful read: Length, the first
// track's name as title (with UseTitle), Maker, the type bits added, and
// with UseTitle the title rule's answer over the track name when it has one.
void FillScannedRecord(TMidiFile& rec, const TSongInfo& info, bool useTitle);

// Refreshes a record from a song just read: Length, Maker, the type bits
// added (none cleared), mfQuickScanned cleared, a title from the file when
// UseTitle and the user has not set one, and the file's date when the
// record has none. Artist, Comment and Size stay.
void UpdateMidiFileInfo(TMidiFile& rec, const TSongInfo& info, bool useTitle);

} // namespace tcr
