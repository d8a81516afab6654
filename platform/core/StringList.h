// TStringList: the class library's list of texts, each with an attached
// object pointer (never owned). Comparison ignores case as CompareText
// does unless CaseSensitive is set. A sorted list keeps its order on Add
// and finds entries by halving; Duplicates says what Add does with an
// entry already present. Text joins the entries with CR LF.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tcr {

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    TStringList() = default;
    // A copy holds every entry of the source, also those a derived list
    // has not merged yet.
    TStringList(const TStringList& other);
    TStringList& operator=(const TStringList& other);
    virtual ~TStringList() = default;

    int Count() const
    {
        Settle();
        return static_cast<int>(items_.size());
    }
    bool Empty() const { return Count() == 0; }
    // Index outside 0..Count-1 raises EStringListError.
    const std::string& Strings(int index) const;
    const std::string& operator[](int index) const { return Strings(index); }
    void SetStrings(int index, std::string s);
    void* Objects(int index) const;
    template <class T> T* ObjectAs(int index) const { return static_cast<T*>(Objects(index)); }
    void SetObjects(int index, void* object);

    // Add returns the index of the new entry (in a sorted list, its place;
    // with dupIgnore the index of the entry already there).
    int Add(std::string s);
    int AddObject(std::string s, void* object);
    void AddStrings(const TStringList& other);
    void Assign(const TStringList& other) { *this = other; }
    // Insert into a sorted list raises EStringListError.
    void Insert(int index, std::string s);
    void InsertObject(int index, std::string s, void* object);
    void Delete(int index);
    void Clear();
    void Exchange(int a, int b);
    void Move(int from, int to);

    int IndexOf(std::string_view s) const;
    int IndexOfObject(const void* object) const;
    // Sorted lists only: True with Index on the equal entry, False with
    // Index where S belongs.
    bool Find(std::string_view s, int& index) const;
    void Sort();
    void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates = TDuplicates::dupIgnore;
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool on);

    // "name=value" entries.
    std::string Names(int index) const;
    std::string Values(std::string_view name) const;
    void SetValues(std::string_view name, std::string_view value);
    int IndexOfName(std::string_view name) const;

    // Every entry followed by CR LF. SetText splits at CR LF, LF or CR.
    std::string Text() const;
    void SetText(std::string_view text);
    // Raise EFOpenError / EFCreateError / EInOutError.
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

    int Capacity() const
    {
        Settle();
        return static_cast<int>(items_.capacity());
    }
    void SetCapacity(int capacity);

    // Views are told of changes once the outermost update ends.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }
    std::function<void()> OnChange;

protected:
    struct Item {
        std::string text;
        void* object = nullptr;
    };
    virtual int CompareStrings(std::string_view a, std::string_view b) const;
    void Changed();

    // A derived list may hold entries back and merge them in only when the
    // list is next looked at: it calls MarkUnsettled, and every operation
    // first calls SettleNow (once) before it touches the entries.
    void MarkUnsettled() { unsettled_ = true; }
    void Settle() const
    {
        if (unsettled_) {
            unsettled_ = false;
            SettleNow();
        }
    }
    virtual void SettleNow() const {}
    // Counts every change of the entries (a derived list can tell whether
    // what it remembers of them still holds).
    unsigned long long ChangeCount() const { return changeCount_; }
    // The entries as they are, without settling first.
    std::vector<Item>& RawItems() { return items_; }
    const std::vector<Item>& RawItems() const { return items_; }

private:
    void CheckIndex(int index) const;
    void InsertItem(int index, std::string s, void* object);

    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    int updateCount_ = 0;
    bool pendingChange_ = false;
    mutable bool unsettled_ = false;
    unsigned long long changeCount_ = 0;
};

} // namespace tcr
