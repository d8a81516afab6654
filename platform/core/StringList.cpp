// TStringList: texts with attached objects, optional sorting, files.
#include "platform/core/StringList.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <cstdio>

namespace tcr {

TStringList::TStringList(const TStringList& other)
{
    *this = other;
}

TStringList& TStringList::operator=(const TStringList& other)
{
    if (this == &other)
        return *this;
    // This list settles too, so that its mark is cleared and no later merge puts its old held-back
    // entries among the copied ones. OnChange and the update depth are not copied; they stay this
    // list's own.
    other.Settle();
    Settle();
    items_ = other.items_;
    sorted_ = other.sorted_;
    caseSensitive_ = other.caseSensitive_;
    Duplicates = other.Duplicates;
    Changed();
    return *this;
}

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TStringList::Strings(int index) const
{
    Settle();
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].text;
}

void TStringList::SetStrings(int index, std::string s)
{
    Settle();
    // A text replaced in place could break the order that Find relies on for its halving.
    if (sorted_)
        throw EStringListError("Operation not allowed on sorted string list");
    CheckIndex(index);
    items_[static_cast<std::size_t>(index)].text = std::move(s);
    Changed();
}

void* TStringList::Objects(int index) const
{
    Settle();
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].object;
}

void TStringList::SetObjects(int index, void* object)
{
    Settle();
    CheckIndex(index);
    items_[static_cast<std::size_t>(index)].object = object;
    Changed();
}

int TStringList::Add(std::string s)
{
    return AddObject(std::move(s), nullptr);
}

int TStringList::AddObject(std::string s, void* object)
{
    Settle();
    // The append position, kept when the list is unsorted. Find overwrites it with the sorted
    // place whether or not it meets an equal entry.
    int index = Count();
    // Duplicates counts only in a sorted list. With dupIgnore the entry already there keeps its
    // own object and the one passed in is dropped. With dupAccept, adding "b" to a, b, b, c starts
    // at index 1 and steps on to 3.
    if (sorted_) {
        if (Find(s, index)) {
            if (Duplicates == TDuplicates::dupIgnore)
                return index;
            if (Duplicates == TDuplicates::dupError)
                throw EStringListError("String list does not allow duplicates");
            // Accepted duplicates go behind the equal entries.
            while (index < Count() && CompareStrings(items_[std::size_t(index)].text, s) == 0)
                ++index;
        }
    }
    InsertItem(index, std::move(s), object);
    return index;
}

void TStringList::AddStrings(const TStringList& other)
{
    Settle();
    other.Settle();
    // Folds the changes of the single additions into one OnChange, raised when the outermost
    // update ends.
    BeginUpdate();
    for (const Item& it : other.items_)
        AddObject(it.text, it.object);
    EndUpdate();
}

void TStringList::Insert(int index, std::string s)
{
    InsertObject(index, std::move(s), nullptr);
}

void TStringList::InsertObject(int index, std::string s, void* object)
{
    Settle();
    if (sorted_)
        throw EStringListError("Operation not allowed on sorted string list");
    // An index equal to Count is allowed and appends.
    if (index < 0 || index > Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    InsertItem(index, std::move(s), object);
}

// Checks nothing itself: the callers have settled the list and made sure that index lies in
// 0..Count.
void TStringList::InsertItem(int index, std::string s, void* object)
{
    items_.insert(items_.begin() + index, Item{std::move(s), object});
    Changed();
}

void TStringList::Delete(int index)
{
    Settle();
    CheckIndex(index);
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear()
{
    Settle();
    if (items_.empty())
        return;
    items_.clear();
    Changed();
}

void TStringList::Exchange(int a, int b)
{
    Settle();
    CheckIndex(a);
    CheckIndex(b);
    std::swap(items_[std::size_t(a)], items_[std::size_t(b)]);
    Changed();
}

void TStringList::Move(int from, int to)
{
    Settle();
    if (from == to)
        return;
    CheckIndex(from);
    CheckIndex(to);
    // The target index counts after the removal, so the entry ends up exactly at to: moving 0 to 2
    // in a, b, c, d leaves b, c, d and then gives b, c, a, d.
    Item it = std::move(items_[std::size_t(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(it));
    Changed();
}

// Sorting, searching and name lookup all compare through here, so an override changes them
// together. Its order must stay consistent, or the halving in Find misses entries.
int TStringList::CompareStrings(std::string_view a, std::string_view b) const
{
    return caseSensitive_ ? CompareStr(a, b) : CompareText(a, b);
}

int TStringList::IndexOf(std::string_view s) const
{
    Settle();
    // Both ways give the first equal entry, the sorted one by halving and the other by a scan from
    // the start.
    if (sorted_) {
        int index;
        return Find(s, index) ? index : -1;
    }
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (CompareStrings(items_[i].text, s) == 0)
            return int(i);
    return -1;
}

int TStringList::IndexOfObject(const void* object) const
{
    Settle();
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].object == object)
            return int(i);
    return -1;
}

bool TStringList::Find(std::string_view s, int& index) const
{
    Settle();
    // First entry not smaller than s.
    int lo = 0, hi = Count();
    // Entries before lo are smaller than s, and those from hi on are not. Searching a, c, e for
    // "d": mid 1 is smaller, so lo becomes 2; mid 2 is not, so hi becomes 2; the result is False
    // with index 2, where "d" belongs.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (CompareStrings(items_[std::size_t(mid)].text, s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < Count() && CompareStrings(items_[std::size_t(lo)].text, s) == 0;
}

void TStringList::Sort()
{
    Settle();
    // The stable sort leaves equal entries, with their objects, in the order they had.
    std::stable_sort(items_.begin(), items_.end(), [this](const Item& a, const Item& b) {
        return CompareStrings(a.text, b.text) < 0;
    });
    Changed();
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare)
{
    Settle();
    // Sort a permutation with the caller's comparison of positions.
    std::vector<int> order(items_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // The comparison gets positions in the list, so the entries must stay where they are until the
    // sort is over. For c, a, b the order becomes 1, 2, 0, and only then are the entries moved
    // into a, b, c.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order)
        sorted.push_back(std::move(items_[std::size_t(i)]));
    items_ = std::move(sorted);
    Changed();
}

void TStringList::SetSorted(bool sorted)
{
    Settle();
    if (sorted == sorted_)
        return;
    // Sorting comes before the flag is set, so an OnChange raised by Sort still sees Sorted as
    // false. Turning sorting off leaves the entries in their present order and raises no change.
    if (sorted)
        Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool on)
{
    Settle();
    if (on == caseSensitive_)
        return;
    caseSensitive_ = on;
    // The case rule decides the order, so a sorted list must be sorted anew before Find can halve
    // it again.
    if (sorted_)
        Sort();
}

std::string TStringList::Names(int index) const
{
    const std::string& s = Strings(index);
    const auto eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

int TStringList::IndexOfName(std::string_view name) const
{
    Settle();
    // Scans even a sorted list, since Find compares whole entries and not names. Entries without
    // "=" are passed over.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::string& s = items_[i].text;
        const auto eq = s.find('=');
        if (eq != std::string::npos && CompareStrings(std::string_view(s).substr(0, eq), name) == 0)
            return int(i);
    }
    return -1;
}

std::string TStringList::Values(std::string_view name) const
{
    const int i = IndexOfName(name);
    if (i < 0)
        return {};
    const std::string& s = items_[std::size_t(i)].text;
    // Splits at the first "=", so "a=b=c" gives "b=c" for the name "a". An entry "a=" gives the
    // same empty result as a missing name; IndexOfName tells them apart.
    return s.substr(s.find('=') + 1);
}

void TStringList::SetValues(std::string_view name, std::string_view value)
{
    Settle();
    const int i = IndexOfName(name);
    // An empty value removes the first entry of that name instead of storing "name=".
    if (value.empty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    std::string line = std::string(name) + "=" + std::string(value);
    if (i < 0)
        Add(std::move(line));
    else {
        items_[std::size_t(i)].text = std::move(line);
        Changed();
    }
}

std::string TStringList::Text() const
{
    Settle();
    std::size_t n = 0;
    // Two more bytes per entry for its CR LF: "a" and "bc" take 3 + 4 = 7.
    for (const Item& it : items_)
        n += it.text.size() + 2;
    std::string r;
    r.reserve(n);
    for (const Item& it : items_) {
        r += it.text;
        r += "\r\n";
    }
    return r;
}

void TStringList::SetText(std::string_view text)
{
    BeginUpdate();
    Clear();
    std::size_t i = 0;
    // A line break ends an entry and does not start another, so "a\r\n\r\nb\r\n" gives "a", "" and
    // "b" with no empty entry at the end. CR followed by LF counts as one break, LF followed by CR
    // as two.
    while (i < text.size()) {
        std::size_t e = i;
        while (e < text.size() && text[e] != '\r' && text[e] != '\n')
            ++e;
        Add(std::string(text.substr(i, e - i)));
        if (e < text.size() && text[e] == '\r')
            ++e;
        if (e < text.size() && text[e] == '\n')
            ++e;
        i = e;
    }
    EndUpdate();
}

void TStringList::LoadFromFile(const std::string& path)
{
    std::string data;
    // The whole file is read before SetText clears the list, so a failed read leaves the entries
    // as they were.
    if (!ReadWholeFile(path, data))
        throw EFOpenError("Cannot open file " + path);
    SetText(data);
}

void TStringList::SaveToFile(const std::string& path) const
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw EFCreateError("Cannot create file " + path);
    const std::string data = Text();
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Buffered data may fail to reach the file only at fclose, so its result counts too. It is
    // called first so that the file is closed even after a short write.
    if (std::fclose(f) != 0 || !ok)
        throw EInOutError("Write error on " + path);
}

void TStringList::SetCapacity(int capacity)
{
    Settle();
    // Reserving only ever grows the storage; a capacity below the present one changes nothing.
    if (capacity > 0)
        items_.reserve(std::size_t(capacity));
}

void TStringList::Changed()
{
    // Counted even during an update, when the call of OnChange is put off.
    ++changeCount_;
    if (updateCount_ > 0) {
        pendingChange_ = true;
        return;
    }
    if (OnChange)
        OnChange();
}

void TStringList::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored, so the depth never goes below zero. The
    // pending mark is cleared before the handler runs, so an update made inside the handler does
    // not report the old change again.
    if (updateCount_ > 0 && --updateCount_ == 0 && pendingChange_) {
        pendingChange_ = false;
        if (OnChange)
            OnChange();
    }
}

} // namespace tcr
