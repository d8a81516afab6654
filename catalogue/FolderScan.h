// The folder scan's walk, free of windows: it walks a folder (and its
// sub-folders on request) in name order, makes a record for every ".mid"
// and ".kar" file the catalogue does not hold yet, reads it to fill length,
// maker, title and type, and keeps the lists of added, skipped, corrupt and
// missing records that the scan window shows.
//
// The catalogue is searched through a hash index built when the walk
// starts, so a scan costs the same per file whatever the catalogue's size;
// the answers are those of a search of the catalogue from its first
// record. New records go in front of the older ones, the last found first;
// they are put there once, when the walk ends (by any exit). The files may
// be read ahead on worker threads (catalogue/ScanReadAhead.h); what the
// walk records is the same with or without them.
#pragma once

#include "catalogue/MidiFile.h"
#include "catalogue/SongInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tcr {

class TMyStringList;
class TScanFolder;
class TScanStack;
class TScanReadAhead;

// What the walk tells its window, and the window's cancel button.
class TScanProgress {
public:
    virtual ~TScanProgress() = default;
    // A folder has just been entered (full path).
    virtual void FolderEntered(const std::string& path) { (void)path; }
    // Asked right after each FolderEntered: True stops the walk.
    virtual bool Aborted() { return false; }
    // A song file of the current folder is about to be looked at.
    virtual void FileTaken(const std::string& name) { (void)name; }
    // One of the four lists has grown.
    virtual void CountsChanged() {}
    // Time to handle pending window messages: before every tenth entry of
    // a folder and after every song file.
    virtual void Pump() {}
};

struct TScanOptions {
    bool Subdirs = true;   // walk the sub-folders too
    bool Quick = false;    // make records without reading the files
    bool Overwrite = false; // read found files again and overwrite their song fields
    bool UseTitle = true;  // take a title from the file ("Attempt Title")
};

// Worker readers for the read-ahead; none when the walk reads alone.
using TSongReaderFactory = std::function<std::vector<std::unique_ptr<TSongReader>>()>;

// Puts the records a walk made in front of all others in the catalogue, in
// the order given (the last found first).
using TScanCommit = std::function<void(std::vector<std::unique_ptr<TMidiFile>> made)>;

class TFolderScan {
public:
    // The walk reads Database (and marks its records); the records it makes
    // reach the catalogue through Commit.
    TFolderScan(const TMidiFileList& database, TScanCommit commit);
    // For a plain list that the walk may change itself.
    explicit TFolderScan(TMidiFileList& database);
    ~TFolderScan();
    TFolderScan(const TFolderScan&) = delete;
    TFolderScan& operator=(const TFolderScan&) = delete;

    // The lists of the last walk, emptied when the next one starts. They
    // refer to records of the database.
    std::vector<TMidiFile*> Added;   // records made (unreadable ones too)
    std::vector<TMidiFile*> Skipped; // records already held for a found file (overwrite: read again)
    std::vector<TMidiFile*> Corrupt; // records whose file could not be read
    std::vector<TMidiFile*> Missing; // records of walked folders whose file is gone

    // The folder being walked, as the system names it, without a trailing
    // "/" (the root is "/").
    const std::string& CurPath() const { return curPath_; }

    // Walks Dir. Raises EScanError (nothing done) when Dir cannot be
    // entered; EAbort ("User Interrupted Scan") when Progress says so as a
    // folder is entered; EInOutError, naming the folder, for a sub-folder
    // that cannot be entered; and whatever the reader lets through. On
    // every exit the records made so far are in the database and the lists
    // hold them. Reader reads the files the read-ahead does not bring;
    // Workers (may be empty) gives the read-ahead its readers.
    void Run(const std::string& dir, const TScanOptions& options, TSongReader& reader,
             const TSongReaderFactory& workers, TScanProgress& progress);

    // Adds every added record's Maker, Artist and Path, in order, to the
    // selector lists (empty texts are skipped there).
    void ExtendSelectors(TMyStringList& artists, TMyStringList& makers, TMyStringList& directories) const;

    // An entry of the walk's index of the catalogue.
    struct Keyed {
        std::uint64_t hash;
        std::uint32_t index; // in the database as the walk began
    };

private:
    static std::uint64_t KeyHash(std::string_view path, std::string_view name);

    void BuildIndex();
    bool KnownKey(std::string_view path, std::string_view name) const;
    TMidiFile* FindRecord(const std::string& path, const std::string& name) const;
    void Walk(const TScanFolder& folder, TScanStack& stack);
    void TakeFile(const TScanFolder& folder, const std::string& name);
    TSongInfo ReadFile(const std::string& fullName);
    void NoteMissing();
    void Commit();

    const TMidiFileList& database_;
    TScanCommit commit_;
    TScanOptions options_;
    TSongReader* reader_ = nullptr;
    TScanProgress* progress_ = nullptr;
    std::unique_ptr<TScanReadAhead> readAhead_;
    std::string curPath_;
    // The catalogue as the walk began, by (Path, Name) and by Path, sorted
    // by hash and then by position; read by the read-ahead's lister too, so
    // it does not change while the walk runs.
    std::vector<TMidiFile*> old_;
    std::vector<Keyed> byKey_;
    std::vector<Keyed> byPath_;
    // Records made by this walk, in the order they were made.
    std::vector<std::unique_ptr<TMidiFile>> made_;
};

} // namespace tcr
