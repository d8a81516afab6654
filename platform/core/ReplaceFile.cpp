// Safe replacement of files: unique temporary files, the user's own links
// followed, one rename at the end.
#include "platform/core/ReplaceFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tcr {

int CreateUniqueFile(const std::string& prefix, std::string& name)
{
    std::string tmpl = prefix + "XXXXXX";
    // mkostemp opens with O_CREAT | O_EXCL (which never follows a link of
    // the name) and mode 0600; O_NOFOLLOW says so once more.
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    // name is set only on success; on failure the caller's string stays as it was and errno holds
    // the reason.
    name = std::move(tmpl);
    return fd;
}

// Follows links one by one to the name that should be replaced, so that the rename does not turn a
// user's link into a plain file. A name that does not exist is returned as it is, and the file is
// then created there.
std::string SaveTarget(const std::string& path)
{
    std::string name = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return name;
        if (st.st_uid != ::geteuid() && st.st_uid != 0)
            return name; // somebody else's link: replaced, never followed
        // The spare byte shows a cut-off result: a link text that fills the whole buffer was
        // longer than expected. Some links report size 0, hence PATH_MAX.
        std::vector<char> buf(std::size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(name.c_str(), buf.data(), buf.size());
        if (n < 0 || std::size_t(n) >= buf.size())
            return name; // changed under us: the rename replaces what is there
        std::string to(buf.data(), std::size_t(n));
        // A relative link counts from its own folder: "cfg/a.ini" pointing to "../b.ini" gives
        // "cfg/../b.ini".
        name = (!to.empty() && to[0] == PathDelim) ? to : ExtractFilePath(name) + to;
    }
    errno = ELOOP;
    return {};
}

mode_t ReplacementMode(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    // The mask can only be read by setting it, so it is put back at once. With mask 022 a new file
    // gets 0644 instead of the temporary file's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

TReplaceFile::TReplaceFile(const std::string& path, std::string_view tempMark)
{
    target_ = SaveTarget(path);
    if (target_.empty()) {
        error_ = errno;
        return;
    }
    // The temporary file is made beside the target, because rename cannot cross file systems.
    // Failures are kept in error_ and not thrown, so callers check Ok before writing.
    fd_ = CreateUniqueFile(target_ + std::string(tempMark), temp_);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    ::fchmod(fd_, ReplacementMode(target_));
}

TReplaceFile::~TReplaceFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Whatever ends the work before Commit, an exception included, removes the temporary file and
    // leaves the target untouched.
    if (!temp_.empty() && !done_ && !keep_)
        ::unlink(temp_.c_str());
}

void TReplaceFile::Fail(const char* what)
{
    // Saved first, as building the message may change errno.
    const int err = errno;
    throw EInOutError(std::string(what) + " " + temp_ + ": " + std::strerror(err));
}

void TReplaceFile::Write(std::string_view data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        // write may take only part of the data, so the loop continues from the first byte not yet
        // written.
        const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("Error writing");
        }
        done += std::size_t(n);
    }
}

void TReplaceFile::Finish()
{
    // The data must reach the disk before Commit renames the file; otherwise a crash could leave
    // the target's name on incomplete contents.
    if (::fsync(fd_) != 0)
        Fail("Error writing");
    const int fd = fd_;
    // Cleared before the close, so that the destructor does not close the same number again when
    // close reports an error.
    fd_ = -1;
    if (::close(fd) != 0)
        Fail("Error writing");
}

bool TReplaceFile::Commit()
{
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        // After a failed rename the complete temporary file is left to the caller, who can use or
        // delete it; the destructor no longer does.
        keep_ = true;
        return false;
    }
    done_ = true;
    return true;
}

namespace {
[[noreturn]] void CannotCreate(const std::string& path, int err)
{
    throw EInOutError("Cannot create file " + path + ": " + std::strerror(err));
}

void CommitOrThrow(TReplaceFile& f, const std::string& path)
{
    if (!f.Commit()) {
        // The unlink that follows may change errno, so the rename's reason is saved for the
        // message.
        const int err = errno;
        ::unlink(f.TempName().c_str());
        throw EInOutError("Cannot replace " + path + ": " + std::strerror(err));
    }
}
} // namespace

void WriteFileAtomic(const std::string& path, std::string_view data)
{
    TReplaceFile f(path, ".");
    if (!f.Ok())
        CannotCreate(path, f.Error());
    f.Write(data);
    f.Finish();
    CommitOrThrow(f, path);
}

void CopyFileAtomic(const std::string& source, const std::string& dest)
{
    // The source is opened first, so a missing one fails before a temporary file is made.
    const int in = OpenRegularFile(source);
    if (in < 0)
        throw EInOutError("Cannot open file " + source + ": " + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    TReplaceFile f(dest, ".");
    if (!f.Ok())
        CannotCreate(dest, f.Error());
    struct stat st;
    // The copy takes the source's permissions in place of those the constructor chose from the
    // target.
    if (::fstat(in, &st) == 0)
        ::fchmod(f.Fd(), st.st_mode & 07777);
    std::vector<char> buf(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EInOutError("Read error on " + source + ": " + std::strerror(errno));
        }
        if (n == 0)
            break;
        f.Write(std::string_view(buf.data(), std::size_t(n)));
    }
    f.Finish();
    CommitOrThrow(f, dest);
}

} // namespace tcr
