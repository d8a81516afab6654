// The folder scan's walk over the catalogue.
#include "catalogue/FolderScan.h"

#include "catalogue/MyStringList.h"
#include "catalogue/ScanListing.h"
#include "catalogue/ScanReadAhead.h"
#include "platform/core/Cp1252.h"
#include "platform/core/DateTime.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace tcr {

namespace {

constexpr std::uint64_t FnvBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t FnvPrime = 0x100000001b3ull;

// Takes the running hash as h, so a key made of several pieces can be hashed by feeding each
// result into the next call. Bytes are read as unsigned, otherwise those from 0x80 up would be
// sign-extended and change the high bits. The product wraps modulo 2^64.
std::uint64_t Fnv(std::uint64_t h, std::string_view s)
{
    for (unsigned char c : s)
        h = (h ^ c) * FnvPrime;
    return h;
}

std::uint64_t PathHash(std::string_view path) { return Fnv(FnvBasis, path); }

// Keeps a file size inside the record's 32-bit field: a file of 3,000,000,000 bytes is stored as
// 2,147,483,647 instead of wrapping to a negative number.
std::int32_t ClampedSize(off_t size)
{
    return size > INT32_MAX ? INT32_MAX : size < 0 ? 0 : std::int32_t(size);
}

// The entries of Index whose hash is H, in catalogue order.
template <class F> void ForEachWithHash(const std::vector<TFolderScan::Keyed>& index, std::uint64_t h, F&& f)
{
    // Needs the index sorted by hash. A callback that returns true ends the loop. Different texts
    // can share a hash, so callbacks compare the real strings as well.
    auto it = std::lower_bound(index.begin(), index.end(), h,
                               [](const TFolderScan::Keyed& k, std::uint64_t v) { return k.hash < v; });
    for (; it != index.end() && it->hash == h; ++it)
        if (f(it->index))
            return;
}

} // namespace

std::uint64_t TFolderScan::KeyHash(std::string_view path, std::string_view name)
{
    // A byte no path holds keeps ("a/b", "c") apart from ("a", "b/c").
    return Fnv(Fnv(PathHash(path), std::string_view("\0", 1)), name);
}

TFolderScan::TFolderScan(const TMidiFileList& database, TScanCommit commit)
    : database_(database), commit_(std::move(commit))
{
}

// The commit function refers to the list itself, so the list must outlive the scan object. New
// records go in front of the existing ones.
TFolderScan::TFolderScan(TMidiFileList& database)
    : database_(database),
      commit_([&database](std::vector<std::unique_ptr<TMidiFile>> made) {
          database.insert(database.begin(), std::make_move_iterator(made.begin()),
                          std::make_move_iterator(made.end()));
      })
{
}

TFolderScan::~TFolderScan() = default;

void TFolderScan::BuildIndex()
{
    // old_ is a snapshot of the catalogue's record pointers, and both indexes store positions in
    // it. Records this scan makes are not added to it.
    old_.clear();
    byKey_.clear();
    byPath_.clear();
    old_.reserve(database_.size());
    byKey_.reserve(database_.size());
    byPath_.reserve(database_.size());
    for (const auto& rec : database_) {
        const auto i = std::uint32_t(old_.size());
        old_.push_back(rec.get());
        byKey_.push_back({KeyHash(rec->Path, rec->Name), i});
        byPath_.push_back({PathHash(rec->Path), i});
    }
    // Equal hashes are ordered by position, which is what lets FindRecord stop at its first match
    // and still return the earliest record.
    auto order = [](const Keyed& a, const Keyed& b) { return a.hash != b.hash ? a.hash < b.hash : a.index < b.index; };
    std::sort(byKey_.begin(), byKey_.end(), order);
    std::sort(byPath_.begin(), byPath_.end(), order);
}

bool TFolderScan::KnownKey(std::string_view path, std::string_view name) const
{
    // By hash alone: a clash only costs a read the walk then makes itself.
    return std::binary_search(byKey_.begin(), byKey_.end(), Keyed{KeyHash(path, name), 0},
                              [](const Keyed& a, const Keyed& b) { return a.hash < b.hash; });
}

// The first record of the catalogue with this Path and Name. The records
// this walk makes are not looked at: the walk meets every (Path, Name) at
// most once, so none of them can be the answer.
TMidiFile* TFolderScan::FindRecord(const std::string& path, const std::string& name) const
{
    TMidiFile* found = nullptr;
    ForEachWithHash(byKey_, KeyHash(path, name), [&](std::uint32_t i) {
        TMidiFile* r = old_[i];
        if (r->Path == path && r->Name == name)
            found = r;
        return found != nullptr;
    });
    return found;
}

void TFolderScan::Run(const std::string& dir, const TScanOptions& options, TSongReader& reader,
                      const TSongReaderFactory& workers, TScanProgress& progress)
{
    Added.clear();
    Skipped.clear();
    Corrupt.clear();
    Missing.clear();
    made_.clear();
    // NoteMissing takes an unmarked record for one whose file was not met, so a mark left from
    // before would hide a missing file.
    for (auto& rec : database_)
        rec->Flags &= std::uint8_t(~mfMarked);
    options_ = options;
    reader_ = &reader;
    progress_ = &progress;

    // The resolved path becomes the Path of the records found, so a folder reached through a
    // symbolic link matches records stored under its real location. With a null buffer realpath
    // allocates the result, hence the free.
    char* real = ::realpath(dir.c_str(), nullptr);
    if (!real)
        throw EScanError("");
    const std::string root = real;
    std::free(real);
    TScanFolder top(root);
    if (!top.Ok())
        throw EScanError("");

    BuildIndex();
    try {
        // A quick scan does not read song contents, so it has nothing to read ahead. Without
        // workers, ReadFile uses the caller's reader for each song.
        if (!options_.Quick && workers) {
            std::vector<std::unique_ptr<TSongReader>> readers = workers();
            if (!readers.empty()) {
                TScanReadAhead::Plan plan;
                plan.Root = root;
                plan.Subdirs = options_.Subdirs;
                plan.WithTitle = options_.UseTitle;
                const bool overwrite = options_.Overwrite;
                // Mirrors the early return in TakeFile: a known song is read only when
                // overwriting. It looks in byKey_, so BuildIndex must have run first.
                plan.NeedsRead = [this, overwrite](std::string_view path, std::string_view name) {
                    return overwrite || !KnownKey(path, name);
                };
                readAhead_ = std::make_unique<TScanReadAhead>(std::move(plan), std::move(readers));
            }
        }
        TScanStack stack;
        stack.Push(top);
        curPath_ = root;
        Walk(top, stack);
    } catch (...) {
        // An interrupted scan keeps its finished records: they are handed over before the
        // exception goes on, so the pointers in Added and Corrupt do not lose their owner with
        // made_.
        readAhead_.reset();
        Commit();
        throw;
    }
    readAhead_.reset();
    Commit();
}

void TFolderScan::Walk(const TScanFolder& folder, TScanStack& stack)
{
    // A local copy, because the recursion below changes curPath_, which TakeFile and NoteMissing
    // read. It is put back after each subfolder.
    const std::string path = curPath_;
    progress_->FolderEntered(path);
    if (progress_->Aborted())
        throw EAbort("User Interrupted Scan");

    int seen = 0;
    for (const TScanEntry& e : folder.List()) {
        if (seen > 0 && seen % 10 == 0)
            progress_->Pump();
        ++seen;
        if (EntersFolder(e, options_.Subdirs, folder, stack)) {
            TScanFolder sub(folder, e.Name);
            if (!sub.Ok())
                throw EInOutError("Unable to enter the folder " + Utf8ToCp1252(JoinScanPath(path, e.Name)) +
                                  " (" + std::strerror(sub.Errno()) + ")");
            // The stack holds the folders from the root down to the current one, so each Push is
            // undone once that subfolder's walk returns.
            stack.Push(sub);
            curPath_ = JoinScanPath(path, e.Name);
            Walk(sub, stack);
            stack.Pop();
            curPath_ = path;
        } else if (IsSongFileName(e.Name)) {
            TakeFile(folder, e.Name);
            progress_->Pump();
        }
    }
    // Runs only after all entries are handled, when every song met here has its mark. Records of
    // folders the walk does not enter are not reported as missing.
    NoteMissing();
}

void TFolderScan::TakeFile(const TScanFolder& folder, const std::string& name)
{
    progress_->FileTaken(name);
    TMidiFile* found = FindRecord(curPath_, name);
    if (found) {
        found->Flags |= mfMarked;
        // An overwritten record is listed here too, and a second time in Corrupt if its new read
        // fails.
        Skipped.push_back(found);
        progress_->CountsChanged();
        if (!options_.Overwrite)
            return;
    }

    // The record is filled apart and stored only once the read is over, so
    // a read that raises leaves neither a half-made record nor a half-reset
    // one behind.
    TMidiFile rec = found ? *found : TMidiFile();
    rec.Init();
    rec.Path = curPath_;
    rec.Name = name;
    struct stat st {};
    // Looks the name up relative to the open folder and follows symbolic links. If it fails, the
    // size and date stay as Init left them and the scan goes on.
    if (::fstatat(folder.Fd(), name.c_str(), &st, 0) == 0) {
        rec.Size = ClampedSize(st.st_size);
        rec.Date = UnixToFileDate(st.st_mtime);
    }
    TSongInfo info;
    // Preset because a quick scan skips the read and must not land in the corrupt branch below.
    info.Ok = true;
    if (!options_.Quick) {
        info = ReadFile(JoinScanPath(curPath_, name));
        if (info.Raised)
            std::rethrow_exception(info.Raised);
    }
    // Set on the copy because the assignment to the found record below replaces its flags,
    // including the mark made above.
    rec.Flags |= mfMarked;
    if (options_.Quick)
        rec.Flags |= mfQuickScanned;
    if (!info.Ok)
        rec.Comment = "Corrupt: " + info.ErrorName;
    else if (!options_.Quick)
        FillScannedRecord(rec, info, options_.UseTitle);

    TMidiFile* target = found;
    // Overwriting in place keeps the record's address and its position in the catalogue. A new
    // record waits in made_ until Commit, and its address stays the same when that vector grows.
    if (found) {
        *found = rec;
    } else {
        made_.push_back(std::make_unique<TMidiFile>(rec));
        target = made_.back().get();
        Added.push_back(target);
    }
    if (!info.Ok)
        Corrupt.push_back(target);
    progress_->CountsChanged();
}

TSongInfo TFolderScan::ReadFile(const std::string& fullName)
{
    // When the read-ahead has no result for this file, the walk reads it itself.
    if (readAhead_) {
        if (std::optional<TSongInfo> r = readAhead_->Take(fullName, reader_))
            return std::move(*r);
    }
    return reader_->Read(fullName, options_.UseTitle);
}

void TFolderScan::NoteMissing()
{
    ForEachWithHash(byPath_, PathHash(curPath_), [&](std::uint32_t i) {
        TMidiFile* r = old_[i];
        if (r->Path == curPath_ && !(r->Flags & mfMarked))
            Missing.push_back(r);
        return false;
    });
}

void TFolderScan::Commit()
{
    if (made_.empty())
        return;
    std::vector<std::unique_ptr<TMidiFile>> made;
    made.reserve(made_.size());
    // Hands the records over newest first: songs met as A, B, C arrive as C, B, A, so inserting
    // them at the front puts the last one found at the top.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        made.push_back(std::move(*it));
    // Emptied before the call, so made_ keeps no moved-from null pointers even if the commit
    // raises.
    made_.clear();
    commit_(std::move(made));
}

// Uses the Added list of the last Run, so call it after that and while those records still exist.
void TFolderScan::ExtendSelectors(TMyStringList& artists, TMyStringList& makers, TMyStringList& directories) const
{
    artists.BeginUpdate();
    makers.BeginUpdate();
    directories.BeginUpdate();
    for (const TMidiFile* r : Added) {
        makers.AddSorted(r->Maker);
        artists.AddSorted(r->Artist);
        directories.AddSorted(r->Path);
    }
    directories.EndUpdate();
    makers.EndUpdate();
    artists.EndUpdate();
}

} // namespace tcr
