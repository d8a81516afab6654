// Folder listing and the entry decisions of the folder scan.
#include "catalogue/ScanListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tcr {

TScanFolder::TScanFolder(const std::string& path)
{
    // The starting folder may itself be a symbolic link, as O_NOFOLLOW is not given here.
    Finish(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

TScanFolder::TScanFolder(const TScanFolder& parent, const std::string& name)
{
    // O_NOFOLLOW makes the open fail if the entry has become a link since it was listed.
    Finish(::openat(parent.fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

void TScanFolder::Finish(int fd)
{
    if (fd < 0) {
        errno_ = errno;
        return;
    }
    // A folder that can be listed but not searched cannot be entered
    // either: none of its files could be opened.
    struct stat st {};
    if (::faccessat(fd, ".", X_OK, 0) != 0 || ::fstat(fd, &st) != 0) {
        // errno is saved before the close, which may overwrite it. fd_ stays -1, so the destructor
        // has nothing to close and List returns no entries.
        errno_ = errno;
        ::close(fd);
        return;
    }
    fd_ = fd;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
}

TScanFolder::~TScanFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::vector<TScanEntry> TScanFolder::List() const
{
    std::vector<TScanEntry> out;
    if (fd_ < 0)
        return out;
    // closedir closes the descriptor it was given, while fd_ must stay open for opening
    // subfolders, so a duplicate is used. The two share one read position, hence the rewind: a
    // second List would otherwise start at the end.
    const int dup = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (dup < 0)
        return out;
    DIR* dir = ::fdopendir(dup);
    if (!dir) {
        ::close(dup);
        return out;
    }
    ::rewinddir(dir);
    while (const dirent* d = ::readdir(dir)) {
        const char* n = d->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        TScanEntry e;
        e.Name = n;
        if (d->d_type == DT_DIR) {
            e.RealFolder = true;
        } else if (d->d_type == DT_UNKNOWN) {
            // Some file systems do not report the type, so it is asked for. A link, or an entry
            // that cannot be examined, does not count as a real folder.
            struct stat st {};
            e.RealFolder = ::fstatat(fd_, n, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        out.push_back(std::move(e));
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), [](const TScanEntry& a, const TScanEntry& b) { return a.Name < b.Name; });
    return out;
}

bool TScanStack::Contains(const TScanFolder& parent, const std::string& name) const
{
    // Device and inode identify a folder whatever path leads to it, so a parent mounted again
    // further down is recognised.
    struct stat st {};
    if (::fstatat(parent.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return std::any_of(ids_.begin(), ids_.end(),
                       [&](const Id& id) { return id.dev == st.st_dev && id.ino == st.st_ino; });
}

bool IsSongFileName(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    // The dot and three letters make 4: "a.mid" has length 5 and its dot at 1. "a.midi" gives 5
    // and is refused.
    if (dot == std::string_view::npos || name.size() - dot != 4)
        return false;
    char ext[3];
    for (int i = 0; i < 3; ++i) {
        const char c = name[dot + 1 + std::size_t(i)];
        ext[i] = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
    }
    const std::string_view e(ext, 3);
    return e == "mid" || e == "kar";
}

bool EntersFolder(const TScanEntry& e, bool subdirs, const TScanFolder& parent, const TScanStack& stack)
{
    // The stack test comes last because it costs a system call; the cheap tests settle most
    // entries first.
    return subdirs && e.RealFolder && e.Name[0] != '.' && !stack.Contains(parent, e.Name);
}

std::string JoinScanPath(std::string_view folder, std::string_view name)
{
    std::string r(folder);
    // "/" and "a.mid" give "/a.mid"; an empty folder gives the same.
    if (r.empty() || r.back() != '/')
        r += '/';
    r += name;
    return r;
}

} // namespace tcr
