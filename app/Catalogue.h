// The catalogue as the main window holds it. TCatalogue alone owns the
// records (the database list); every other list or pointer that refers to
// them (the find results, the file list's rows, the playlist entries,
// CurrentSong, the scan lists, the mixer's Store and Recall target) holds a
// TRecordLink to it. Deleting references, opening another database and
// quitting go through TCatalogue, which tells every link before a record is
// freed, so no reference outlives its record. Free of Qt.
#pragma once

#include "catalogue/Database.h"
#include "catalogue/MidiFile.h"
#include "catalogue/MyStringList.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace tcr {

using RecordList = TMidiFileList;           // owns its records
using RecordRefs = std::vector<TMidiFile*>; // refers to records of a RecordList

// The records about to be freed: some of them, or every record.
class TRecordSet {
public:
    // Every record of the catalogue.
    static TRecordSet Every();
    explicit TRecordSet(std::vector<const TMidiFile*> records);

    bool All() const { return all_; }
    bool Contains(const TMidiFile* record) const;
    bool Empty() const { return !all_ && records_.empty(); }
    // Removes the set's records from the list; the others keep their order.
    void EraseFrom(RecordRefs& list) const;
    // Clears the pointer when it points at a record of the set.
    void Clear(TMidiFile*& record) const;

private:
    TRecordSet() = default;
    bool all_ = false;
    std::vector<const TMidiFile*> records_; // sorted
};

class TCatalogue;

// One registration with the catalogue: its function is called with the
// records about to be freed, before they are, and must drop every reference
// it keeps to them (it may not add or free records itself). Released when
// it ends; a link that outlives its catalogue is simply released.
class TRecordLink {
public:
    using Detach = std::function<void(const TRecordSet& freed)>;

    TRecordLink() = default;
    TRecordLink(TCatalogue& catalogue, Detach detach);
    TRecordLink(const TRecordLink&) = delete;
    TRecordLink& operator=(const TRecordLink&) = delete;
    // A moved link keeps the registration; the moved-from one has none.
    TRecordLink(TRecordLink&& other);
    TRecordLink& operator=(TRecordLink&& other);
    ~TRecordLink();

    // Registers (again) with the catalogue; an earlier registration ends.
    void Attach(TCatalogue& catalogue, Detach detach);
    void Release();
    bool Attached() const { return catalogue_ != nullptr; }

private:
    friend class TCatalogue;
    TCatalogue* catalogue_ = nullptr;
    Detach detach_;
};

class TCatalogue {
public:
    TCatalogue() = default;
    TCatalogue(const TCatalogue&) = delete;
    TCatalogue& operator=(const TCatalogue&) = delete;
    // Frees every record as Clear does; links still registered are released.
    ~TCatalogue();

    // The records, in the catalogue's order. Their fields may be edited in
    // place; records are added, reordered and freed only through here.
    const RecordList& Records() const { return records_; }
    std::size_t Size() const { return records_.size(); }
    bool Owns(const TMidiFile* record) const;

    // Appends a record (folder scan, dropped files) and returns it.
    TMidiFile* Add(std::unique_ptr<TMidiFile> record);
    // Puts records before all others, in the order given (a folder scan's,
    // dropped files).
    void AddInFront(std::vector<std::unique_ptr<TMidiFile>> records);
    // Sorts by a file-list column (0 to 11); records that compare equal keep
    // their order. Nothing is freed.
    void Sort(int column);

    // Frees those of the records that the catalogue owns (others are
    // ignored), after every link has dropped them. Returns how many went.
    std::size_t DeleteReferences(const std::vector<TMidiFile*>& records);
    // Frees every record after every link has dropped them all, then takes
    // the records of the list (another database was opened).
    void Replace(RecordList records);
    // Frees every record (detaching every link first), then lets load fill
    // the empty list, as LoadDatabase does; returns what load returns.
    bool Load(const std::function<bool(RecordList& records)>& load);
    // Frees every record, after every link has dropped them all.
    void Clear();

    // Links for the common kinds of reference: a list of records, which
    // loses the freed ones, and a single pointer, which becomes null.
    TRecordLink Track(RecordRefs& list);
    TRecordLink Track(TMidiFile*& record);

private:
    friend class TRecordLink;
    void Tell(const TRecordSet& freed);
    void Register(TRecordLink* link);
    void Unregister(TRecordLink* link);

    RecordList records_;
    std::vector<TRecordLink*> links_;
};

} // namespace tcr
