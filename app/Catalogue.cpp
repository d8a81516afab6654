/*
 * Owns the records and warns everyone who refers to them before any is freed. Whatever frees
 * records first builds a TRecordSet, passes it through Tell to the registered links, and only then
 * erases. Links and catalogue point at each other with raw pointers, so each registration, move or
 * destruction has to update both sides. The set compares addresses and never looks inside a
 * record.
 */
#include "app/Catalogue.h"

#include "app/Browser.h"

#include <algorithm>

namespace tcr {

TRecordSet TRecordSet::Every()
{
    TRecordSet s;
    s.all_ = true;
    return s;
}

// Contains uses a binary search, which needs the sorted order; duplicates are dropped on the way.
TRecordSet::TRecordSet(std::vector<const TMidiFile*> records) : records_(std::move(records))
{
    std::sort(records_.begin(), records_.end());
    records_.erase(std::unique(records_.begin(), records_.end()), records_.end());
}

bool TRecordSet::Contains(const TMidiFile* record) const
{
    return all_ || std::binary_search(records_.begin(), records_.end(), record);
}

void TRecordSet::EraseFrom(RecordRefs& list) const
{
    if (all_) {
        list.clear();
        return;
    }
    if (records_.empty())
        return;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const TMidiFile* r) { return Contains(r); }),
               list.end());
}

void TRecordSet::Clear(TMidiFile*& record) const
{
    if (record && Contains(record))
        record = nullptr;
}

TRecordLink::TRecordLink(TCatalogue& catalogue, Detach detach)
{
    Attach(catalogue, std::move(detach));
}

// The members start out empty, so the assignment's Release finds nothing to undo.
TRecordLink::TRecordLink(TRecordLink&& other)
{
    *this = std::move(other);
}

TRecordLink& TRecordLink::operator=(TRecordLink&& other)
{
    if (this == &other)
        return *this;
    Release();
    // The catalogue knows a link by its address, so a move must unregister the other link and
    // register this one. The function is taken out first and handed to Attach.
    if (TCatalogue* catalogue = other.catalogue_) {
        Detach detach = std::move(other.detach_);
        other.Release();
        Attach(*catalogue, std::move(detach));
    }
    return *this;
}

TRecordLink::~TRecordLink()
{
    Release();
}

void TRecordLink::Attach(TCatalogue& catalogue, Detach detach)
{
    Release();
    detach_ = std::move(detach);
    catalogue_ = &catalogue;
    catalogue.Register(this);
}

// Does nothing on a link that is not registered, so it may be called repeatedly. The function
// stays in detach_, so a link that releases itself from inside that function does not destroy it
// while it runs.
void TRecordLink::Release()
{
    if (catalogue_)
        catalogue_->Unregister(this);
    catalogue_ = nullptr;
}

TCatalogue::~TCatalogue()
{
    Clear();
    // Links that live longer would otherwise call Unregister on a destroyed catalogue from their
    // own Release.
    for (TRecordLink* link : links_)
        link->catalogue_ = nullptr;
}

void TCatalogue::Register(TRecordLink* link)
{
    links_.push_back(link);
}

void TCatalogue::Unregister(TRecordLink* link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void TCatalogue::Tell(const TRecordSet& freed)
{
    // A link's function may release links (its own or others): each is
    // called only while it is still registered.
    const std::vector<TRecordLink*> links = links_;
    for (TRecordLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end() && link->detach_)
            link->detach_(freed);
}

bool TCatalogue::Owns(const TMidiFile* record) const
{
    return std::any_of(records_.begin(), records_.end(), [record](const auto& r) { return r.get() == record; });
}

TMidiFile* TCatalogue::Add(std::unique_ptr<TMidiFile> record)
{
    records_.push_back(std::move(record));
    return records_.back().get();
}

void TCatalogue::AddInFront(std::vector<std::unique_ptr<TMidiFile>> records)
{
    records_.insert(records_.begin(), std::make_move_iterator(records.begin()),
                    std::make_move_iterator(records.end()));
}

void TCatalogue::Sort(int column)
{
    SortRecords(records_, column);
}

std::size_t TCatalogue::DeleteReferences(const std::vector<TMidiFile*>& records)
{
    const TRecordSet asked(std::vector<const TMidiFile*>(records.begin(), records.end()));
    // Collects only records found in records_, so foreign or null pointers in the request never
    // reach the links.
    std::vector<const TMidiFile*> owned;
    for (const auto& r : records_)
        if (asked.Contains(r.get()))
            owned.push_back(r.get());
    if (owned.empty())
        return 0;
    const TRecordSet freed(std::move(owned));
    // Must come before the erase, while the records the links refer to still exist.
    Tell(freed);
    const std::size_t before = records_.size();
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [&freed](const auto& r) { return freed.Contains(r.get()); }),
                   records_.end());
    return before - records_.size();
}

void TCatalogue::Replace(RecordList records)
{
    Clear();
    records_ = std::move(records);
}

bool TCatalogue::Load(const std::function<bool(RecordList& records)>& load)
{
    Clear();
    return load(records_);
}

void TCatalogue::Clear()
{
    // With no records there is nothing to drop, and the links are not called.
    if (records_.empty())
        return;
    Tell(TRecordSet::Every());
    records_.clear();
}

// The function holds a reference to the caller's list, so that list must stay in place for as long
// as the link is registered.
TRecordLink TCatalogue::Track(RecordRefs& list)
{
    return TRecordLink(*this, [&list](const TRecordSet& freed) { freed.EraseFrom(list); });
}

TRecordLink TCatalogue::Track(TMidiFile*& record)
{
    return TRecordLink(*this, [&record](const TRecordSet& freed) { freed.Clear(record); });
}

} // namespace tcr
