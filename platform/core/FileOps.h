// Copying and moving single files so that no failure costs data: a copy is
// written to a temporary file in the target's folder and renamed over the
// target only when it is complete, so the target is always either the old
// file or the whole new one; a move is a rename within one file system and,
// across file systems, a complete copy (flushed and its size checked) that
// replaces the target before the source is removed. Whether two names are
// one file is decided by the file's identity (device and inode), so a
// symbolic link to a folder or a hard link cannot fool it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tcr {

// True when both names exist and are the same file (also through links).
bool SameFile(const std::string& a, const std::string& b);

// How a copy or move ended. Failed carries the system's error number.
struct TFileOpResult {
    enum Kind { Done, SameFile, Failed } kind = Done;
    int error = 0;
    explicit operator bool() const { return kind == Done; }
};

// The writes of a copy, replaceable so that tests can make a disk fill up:
// the function writes all of the bytes and returns True, or sets errno and
// returns False.
using TFileWriter = std::function<bool(int fd, const char* data, std::size_t size)>;

// Copies source over target (an existing target is replaced; a target that
// is the user's own symbolic link is replaced where it leads) keeping the
// source's permission bits and modification time. The source is never
// written; on failure the target is as it was and no temporary file stays.
TFileOpResult CopyFileReplacing(const std::string& source, const std::string& target,
                                const TFileWriter& writer = {});

// Moves source to target. With replace, an existing target is replaced;
// without, an existing target makes the move fail (EEXIST) and stays.
// On failure the source is where it was.
TFileOpResult MoveFileReplacing(const std::string& source, const std::string& target, bool replace,
                                const TFileWriter& writer = {});

} // namespace tcr
