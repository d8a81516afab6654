// How the folder scan sees a folder: its entries in name order, which of
// them it enters and which it takes as songs. The walk and its read-ahead
// both list folders through here, so they agree on every decision.
//
// A folder is entered only when it is a real folder (not a symbolic link),
// its name does not start with "." (a hidden folder), and it is not one of
// the folders the walk is already inside (a bind mount of a parent would
// otherwise loop). Every other entry is a file candidate, taken when its
// name ends in ".mid" or ".kar" in any case.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace tcr {

struct TScanEntry {
    std::string Name;
    bool RealFolder = false; // a folder itself, not a link to one
};

// An open folder; closes itself.
class TScanFolder {
public:
    TScanFolder() = default;
    // Opens Path (absolute) or, with a parent, the entry Name of it. Fails
    // (Ok() false, Errno() set) when the folder cannot be listed or searched.
    explicit TScanFolder(const std::string& path);
    TScanFolder(const TScanFolder& parent, const std::string& name);
    ~TScanFolder();
    TScanFolder(const TScanFolder&) = delete;
    TScanFolder& operator=(const TScanFolder&) = delete;

    bool Ok() const { return fd_ >= 0; }
    int Errno() const { return errno_; }
    int Fd() const { return fd_; }
    dev_t Device() const { return dev_; }
    ino_t Inode() const { return ino_; }

    // Every entry but "." and "..", sorted by name (byte order).
    std::vector<TScanEntry> List() const;

private:
    void Finish(int fd);

    int fd_ = -1;
    int errno_ = 0;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
};

// The folders the walk is inside, outermost first, by device and inode.
class TScanStack {
public:
    void Push(const TScanFolder& f) { ids_.push_back({f.Device(), f.Inode()}); }
    void Pop() { ids_.pop_back(); }
    // True when the entry Name of Parent is one of the folders on the stack.
    bool Contains(const TScanFolder& parent, const std::string& name) const;

private:
    struct Id {
        dev_t dev;
        ino_t ino;
    };
    std::vector<Id> ids_;
};

bool IsSongFileName(std::string_view name);

// Whether the walk enters this entry.
bool EntersFolder(const TScanEntry& e, bool subdirs, const TScanFolder& parent, const TScanStack& stack);

// Folder + "/" + Name, without doubling the root's "/".
std::string JoinScanPath(std::string_view folder, std::string_view name);

} // namespace tcr
