// File-name helpers, folders, and reading whole files.
#include "platform/core/Paths.h"

#include "platform/core/Exceptions.h"

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tcr {

// Splits and joins "/"-separated names as plain text, asks the file system about files and
// folders, and reads, creates and renames them. The text helpers never touch the disk, and the
// others build on them: making a folder walks up through its parents, and the program's folder is
// cut from the path of its file. Reading a whole file goes through the guarded open, so folders,
// pipes and devices are refused there. Failures come back as false, -1 or an empty string, mostly
// with the reason in errno; only a read error after a successful open raises an exception.
std::string ExtractFilePath(std::string_view fileName)
{
    const auto p = fileName.rfind(PathDelim);
    return p == std::string_view::npos ? std::string() : std::string(fileName.substr(0, p + 1));
}

std::string ExtractFileName(std::string_view fileName)
{
    const auto p = fileName.rfind(PathDelim);
    return std::string(p == std::string_view::npos ? fileName : fileName.substr(p + 1));
}

// A dot counts only after the last separator: in "a.b/c" the dot is at 1 and the slash at 3, so
// the result is empty.
std::string ExtractFileExt(std::string_view fileName)
{
    const auto slash = fileName.rfind(PathDelim);
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return std::string(fileName.substr(dot));
}

// Cuts as many characters as the old extension has: "a/b.mid" with ".txt" keeps 7 - 4 = 3
// characters and gives "a/b.txt". Without an old extension nothing is cut and ext is appended.
std::string ChangeFileExt(std::string_view fileName, std::string_view ext)
{
    const std::string old = ExtractFileExt(fileName);
    return std::string(fileName.substr(0, fileName.size() - old.size())) + std::string(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view path)
{
    std::string r(path);
    if (r.empty() || r.back() != PathDelim)
        r += PathDelim;
    return r;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path)
{
    std::string r(path);
    if (r.size() > 1 && r.back() == PathDelim)
        r.pop_back();
    return r;
}

// stat follows symbolic links, so a link whose target is gone counts as no file.
bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path)
{
    const std::string dir = ExcludeTrailingPathDelimiter(path);
    if (dir.empty() || DirectoryExists(dir))
        return true;
    // Recursion on the parent makes "a", then "a/b", then "a/b/c". It ends at a folder that exists
    // or at an empty parent, which a one-part relative name has.
    const std::string parent = ExcludeTrailingPathDelimiter(ExtractFilePath(dir));
    if (!parent.empty() && parent != dir && !ForceDirectories(parent))
        return false;
    // mkdir also fails when another process has just made the folder, so the second look turns
    // that case into success.
    return ::mkdir(dir.c_str(), 0777) == 0 || DirectoryExists(dir);
}

std::int64_t FileSizeOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

int OpenRegularFile(const std::string& path, struct stat* opened)
{
    // Looked at before the open, so that a device is never opened (opening
    // some has effects of its own), and again after it, as the name may
    // have changed in between.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    auto refuse = [](const struct stat& s) {
        if (S_ISREG(s.st_mode))
            return false;
        // A successful stat leaves no error behind, so the reason for the refusal is set here for
        // the caller.
        errno = S_ISDIR(s.st_mode) ? EISDIR : EINVAL;
        return true;
    };
    if (refuse(st))
        return -1;
    // Non-blocking, so that a pipe put in the file's place does not wait
    // for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || refuse(st)) {
        // close may change errno, so the reason is saved across it.
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (opened)
        *opened = st;
    return fd;
}

bool ReadWholeFile(const std::string& path, std::string& data, int* openError)
{
    data.clear();
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        if (openError)
            *openError = errno;
        return false;
    }
    struct stat st;
    // The size only reserves memory; the loop reads until read returns 0, so a file that grows or
    // reports size 0 is still read to its end.
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        data.reserve(std::size_t(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            // The caller is left with an empty string, not with part of the file.
            data.clear();
            throw EInOutError("Read error on " + path + ": " + std::strerror(err));
        }
        if (n == 0)
            break;
        data.append(buf, std::size_t(n));
    }
    ::close(fd);
    return true;
}

std::string ConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as if it were unset.
    if (xdg && xdg[0] == '/')
        return IncludeTrailingPathDelimiter(xdg);
    const char* home = std::getenv("HOME");
    return IncludeTrailingPathDelimiter(std::string(home && home[0] ? home : "") + "/.config");
}

std::string ProgramFile()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating zero, so the returned length sets the end of the string.
    return std::string(buf, std::size_t(n));
}

std::string ProgramFolder()
{
    const std::string exe = ProgramFile();
    return exe.empty() ? std::string("./") : ExtractFilePath(exe);
}

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these errors lead to the fallback; others, such as EEXIST, are the final answer.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // No RENAME_NOREPLACE here: a new link fails when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    // Both names exist for a moment here. If the old one cannot be removed, the new one is taken
    // away again, and errno keeps the first failure.
    if (::unlink(from.c_str()) != 0) {
        const int err = errno;
        ::unlink(to.c_str());
        errno = err;
        return false;
    }
    return true;
}

} // namespace tcr
