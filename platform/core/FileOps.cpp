// Copy and move of single files through a temporary file in the target's
// folder (see FileOps.h).
#include "platform/core/FileOps.h"

#include "platform/core/Paths.h"
#include "platform/core/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tcr {

namespace {

TFileOpResult Fail(int error)
{
    return {TFileOpResult::Failed, error ? error : EIO};
}

// Closes a descriptor on every way out unless released.
class TFd {
public:
    explicit TFd(int fd = -1) : fd_(fd) {}
    ~TFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int get() const { return fd_; }
private:
    int fd_;
};

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Copies every byte of in to out; returns the number copied or -1 (errno set).
long long CopyData(int in, int out, const TFileWriter& writer)
{
    long long total = 0;
    if (!writer) {
        // The kernel copies without the data passing through here (and may
        // share the blocks on file systems that can).
        for (;;) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n > 0) {
                total += n;
                continue;
            }
            if (n == 0)
                return total;
            if (errno == EINTR)
                continue;
            if (total == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
                break; // not offered here: copy through a buffer
            return -1;
        }
    }
    const std::size_t chunk = 1 << 20;
    std::unique_ptr<char[]> buf(new char[chunk]);
    for (;;) {
        const ssize_t n = ::read(in, buf.get(), chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            return total;
        const bool ok = writer ? writer(out, buf.get(), std::size_t(n)) : WriteAll(out, buf.get(), std::size_t(n));
        if (!ok)
            return -1;
        total += n;
    }
}

mode_t CreationMask()
{
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

// A second name for an existing file, in its folder (a hard link under a
// hidden temporary name). Empty when there is no such file or the file
// system has no links.
std::string LinkAside(const std::string& file)
{
    struct stat st;
    if (::lstat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return {};
    std::string folder = ExtractFilePath(file);
    if (folder.empty())
        folder = "./";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + ".tcr95-XXXXXX";
        const int probe = ::mkostemp(name.data(), O_CLOEXEC);
        if (probe < 0)
            return {};
        ::close(probe);
        ::unlink(name.c_str());
        if (::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, name.c_str(), 0) == 0)
            return name;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

void SyncFolder(const std::string& folder)
{
    TFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

// The copy's file while it is written: an unnamed file in the target's
// folder where the file system offers one (nothing to clean up after a
// crash), else a hidden temporary name there.
class TPendingFile {
public:
    explicit TPendingFile(const std::string& folder) : folder_(folder)
    {
        // The unnamed file is named through its /proc entry.
        static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
        if (procFds)
            fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            temp_ = folder + ".tcr95-XXXXXX";
            fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
            if (fd_ < 0)
                temp_.clear();
        }
    }
    ~TPendingFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!temp_.empty())
            ::unlink(temp_.c_str());
    }
    TPendingFile(const TPendingFile&) = delete;
    TPendingFile& operator=(const TPendingFile&) = delete;

    int fd() const { return fd_; }

    // Gives the finished file the target's name (replacing an existing
    // target when allowed) and closes it; 0 or the error number.
    int Finish(const std::string& target, bool replace)
    {
        if (temp_.empty()) {
            // An unnamed file gets its name by a link, which never replaces.
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return CloseNow();
            if (errno != EEXIST || !replace)
                return errno;
            // Linked under a temporary name, then renamed over the target.
            for (int attempt = 0; attempt < 100; ++attempt) {
                std::string name = folder_ + ".tcr95-XXXXXX";
                const int probe = ::mkostemp(name.data(), O_CLOEXEC);
                if (probe < 0)
                    return errno;
                ::close(probe);
                ::unlink(name.c_str());
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                    temp_ = name;
                    break;
                }
                if (errno != EEXIST)
                    return errno;
            }
            if (temp_.empty())
                return EEXIST;
        }
        if (const int e = CloseNow())
            return e;
        const bool renamed = replace ? ::rename(temp_.c_str(), target.c_str()) == 0 : RenameNoReplace(temp_, target);
        const int e = renamed ? 0 : errno;
        if (e == 0)
            temp_.clear();
        return e;
    }

private:
    int CloseNow()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

    std::string folder_;
    std::string temp_; // the temporary name, when the file has one
    int fd_ = -1;
};

struct TCopyOptions {
    bool replace = true; // the finished copy may replace an existing target
    bool flush = false;  // on the disk before it takes the target's name
    bool exactMode = false; // the source's mode and owner (a move), else mode less the umask
};

// The copy through a pending file; the source stays untouched.
TFileOpResult CopyThroughTemp(const std::string& source, const std::string& target, const TCopyOptions& opt,
                              const TFileWriter& writer)
{
    // Only a regular file is copied: a pipe or a device in the song's place
    // is refused without waiting for a writer or reading without end.
    TFd in(OpenRegularFile(source));
    if (in.get() < 0)
        return Fail(errno);
    struct stat st;
    if (::fstat(in.get(), &st) != 0)
        return Fail(errno);

    std::string folder = ExtractFilePath(target);
    if (folder.empty())
        folder = "./";
    TPendingFile out(folder);
    if (out.fd() < 0)
        return Fail(errno);

    const long long copied = CopyData(in.get(), out.fd(), writer);
    if (copied < 0)
        return Fail(errno);
    struct stat done;
    if (::fstat(out.fd(), &done) != 0)
        return Fail(errno);
    // A source that changed while it was read, or a short write the file
    // system did not report, shows as a size that differs.
    if (copied != static_cast<long long>(st.st_size) || done.st_size != st.st_size)
        return Fail(EIO);

    if (opt.exactMode) {
        if (::fchown(out.fd(), st.st_uid, st.st_gid) != 0) {
            // Only the owner's own files can be given away; the copy is ours.
        }
        ::fchmod(out.fd(), st.st_mode & 07777);
    } else {
        ::fchmod(out.fd(), st.st_mode & 0777 & ~CreationMask());
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ::futimens(out.fd(), times);
    if (opt.flush && ::fsync(out.fd()) != 0)
        return Fail(errno);
    if (const int e = out.Finish(target, opt.replace))
        return Fail(e);
    if (opt.flush)
        SyncFolder(folder);
    return {};
}

} // namespace

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

TFileOpResult CopyFileReplacing(const std::string& source, const std::string& target, const TFileWriter& writer)
{
    if (SameFile(source, target))
        return {TFileOpResult::SameFile, 0};
    // A target that is the user's own link gets the copy where it leads.
    const std::string real = SaveTarget(target);
    if (real.empty())
        return Fail(errno);
    return CopyThroughTemp(source, real, TCopyOptions{}, writer);
}

TFileOpResult MoveFileReplacing(const std::string& source, const std::string& target, bool replace,
                                const TFileWriter& writer)
{
    if (SameFile(source, target))
        return {TFileOpResult::SameFile, 0};
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0)
        return Fail(errno);
    if (S_ISDIR(st.st_mode))
        return Fail(EISDIR);
    int error = 0;
    if (replace)
        error = ::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
    else
        error = RenameNoReplace(source, target) ? 0 : errno;
    if (error != EXDEV)
        return error ? Fail(error) : TFileOpResult{};

    // Another file system: the whole copy is on the disk under the target's
    // name before the source goes. A source that cannot be removed (its
    // folder is read-only, a share or a disc) is found before anything is
    // written where that can be told.
    if (::access(ExcludeTrailingPathDelimiter(ExtractFilePath(source)).c_str(), W_OK) != 0 &&
        (errno == EACCES || errno == EROFS))
        return Fail(errno);
    // The file the copy replaces keeps a second name until the source is
    // gone, so that a failure at the end can put it back.
    const std::string aside = replace ? LinkAside(target) : std::string();
    TCopyOptions opt;
    opt.replace = replace;
    opt.flush = true;
    opt.exactMode = true;
    if (TFileOpResult r = CopyThroughTemp(source, target, opt, writer); !r) {
        if (!aside.empty())
            ::unlink(aside.c_str());
        return r;
    }
    if (::unlink(source.c_str()) != 0) {
        // The source cannot go: take the copy back so the file is in one
        // place only, where the catalogue has it, and the replaced file
        // comes back.
        const int e = errno;
        if (aside.empty() || ::rename(aside.c_str(), target.c_str()) != 0)
            ::unlink(target.c_str());
        return Fail(e);
    }
    if (!aside.empty())
        ::unlink(aside.c_str());
    return {};
}

} // namespace tcr
