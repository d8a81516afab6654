// Files dropped from the desktop onto the main window, free of widgets:
// each ".mid" or ".kar" file that is not catalogued yet is read through the
// reading player and becomes a new record. A file counts as catalogued when
// a record names it, also through another path to the same file (a linked
// folder, a hard link), so one song never gets two records. Names keep
// their case.
#pragma once

#include "app/Catalogue.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace tcr {

class TDropHost {
public:
    virtual ~TDropHost() = default;
    // The reading player loads the song: True when it was read, False when
    // the reader rejected the file as damaged. May raise for other failures.
    virtual bool LoadSong(const std::string& fileName) = 0;
    // Copies the loaded song's information into the record.
    virtual void TakeSongInfo(TMidiFile& rec) = 0;
    // The "Notification" question about a file already catalogued: True to
    // go on with the other dropped files.
    virtual bool AskGoOnAfterDuplicate(const std::string& text) = 0;
    // The "Drop Error..." box for a file that cannot be added.
    virtual void ReportInvalid(const std::string& fileName) = 0;
};

// One drop: the duplicate state lives as long as the drop.
class TDropRun {
public:
    enum TDupState { dsNone = 0, dsSkip = 1, dsStop = 2 };

    // Catalogue: the records a dropped file may already have (the index is
    // built once per drop).
    TDropRun(const RecordList& catalogue, TDropHost& host);

    // A dropped local file (absolute path). Returns the new record, or null
    // when the file was skipped, refused or reported. Never raises.
    std::unique_ptr<TMidiFile> Add(const std::string& fileName);
    // A dropped entry that is no local file (a folder, a remote address):
    // refused with the box, nothing opened.
    void Refuse(const std::string& name);

    TDupState DupState() const { return dup_; }
    bool Stopped() const { return dup_ == dsStop; }

private:
    bool Catalogued(const std::string& fileName) const;

    TDropHost& host_;
    TDupState dup_ = dsNone;
    // The catalogue's records and this drop's new ones (owned by the
    // caller) by file name.
    std::unordered_multimap<std::string, const TMidiFile*> byName_;
};

} // namespace tcr
