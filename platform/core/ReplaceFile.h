// Replacing a file safely in a folder that others may write to: the new
// version goes to a temporary file of a name nobody can foresee, created
// exclusively and without following a link of that name, and is renamed
// over the old file in one step once it is whole on disk. Only the new
// file's mode is set. A save through the user's own symbolic link replaces
// the file the link leads to, so the link stays good; a link that belongs
// to somebody else is never followed (the save replaces the link itself).
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace tcr {

// Creates a new file named prefix + six random characters with O_EXCL and
// O_NOFOLLOW, readable and writable by its owner only. Returns its
// close-on-exec descriptor and sets name; -1 with errno when it cannot.
int CreateUniqueFile(const std::string& prefix, std::string& name);

// The file that a save to path replaces: path itself, or, when path is a
// symbolic link owned by the user or by root, the name the link leads to,
// link after link (a dangling link gives the name it points at). Empty, with
// errno ELOOP, when the links go round or run too deep.
std::string SaveTarget(const std::string& path);

// The permission bits a replacement of path gets: those of the file it
// replaces when that is a regular file, otherwise 0666 less the umask.
mode_t ReplacementMode(const std::string& path);

// One replacement of a file. The constructor finds the save target and
// creates the temporary file beside it (named target + tempMark + six
// random characters) with the target's mode; Ok() tells whether it could.
// The temporary file is removed when the object goes without Commit (a
// failed or abandoned save leaves nothing behind) unless Keep was called.
class TReplaceFile {
public:
    TReplaceFile(const std::string& path, std::string_view tempMark);
    ~TReplaceFile();
    TReplaceFile(const TReplaceFile&) = delete;
    TReplaceFile& operator=(const TReplaceFile&) = delete;

    bool Ok() const { return fd_ >= 0; }
    int Error() const { return error_; } // errno of a failed creation
    int Fd() const { return fd_; }
    const std::string& Target() const { return target_; }
    const std::string& TempName() const { return temp_; }

    // All of data, or EInOutError naming the file.
    void Write(std::string_view data);
    // Flushes the file to disk and closes it; EInOutError when that fails.
    void Finish();
    // Renames the finished temporary file over the target. False (errno
    // set) when the rename fails; the temporary file is then kept.
    bool Commit();
    // Leaves the temporary file in place when the object goes.
    void Keep() { keep_ = true; }

private:
    [[noreturn]] void Fail(const char* what);
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    int error_ = 0;
    bool done_ = false;
    bool keep_ = false;
};

// Writes data to path through a TReplaceFile (temporary name path + "." and
// six random characters). Raises EInOutError, the old file untouched and no
// temporary file left, when it cannot.
void WriteFileAtomic(const std::string& path, std::string_view data);

// Copies the regular file source to dest in the same way; the copy gets the
// source's mode. Raises EInOutError (dest untouched, nothing left behind)
// when the source cannot be read or the copy cannot be written.
void CopyFileAtomic(const std::string& source, const std::string& dest);

} // namespace tcr
