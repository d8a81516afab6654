/*
 * Puts installed files in place with POSIX calls and builds the desktop menu entry, reporting
 * failure through return values. For a menu entry the target path is quoted for Exec, each value
 * is escaped, the text is assembled, and the bytes go through the same temporary-file-and-rename
 * writer that any other file can use. That writer makes no folders, so the path's folder has to
 * exist first, for instance through MakeFolders. The functions keep no state between calls; they
 * depend only on their arguments, the environment and the file system.
 */
#include "setup/SetupFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tcr::setup {

namespace {

// An empty HOME counts as unset and falls back to the password database. The result is empty when
// neither knows a folder, so callers have to allow for that.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return std::string();
}

// "/opt/x" gives "/opt", "/x" gives "/" and a bare "x" gives ".".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Length of the UTF-8 sequence at text[i], or 0 when it is not valid UTF-8.
std::size_t Utf8Length(const std::string& text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    std::size_t n = 0;
    unsigned min = 0;
    unsigned value = 0;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2, min = 0x80, value = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, min = 0x800, value = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, min = 0x10000, value = c & 0x07;
    } else {
        return 0;
    }
    // Checked before the loop, which would otherwise read behind the end of a truncated sequence.
    if (i + n > text.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values above the Unicode range: the bytes C0 80
    // decode to 0, which is below the two-byte minimum 0x80.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return n;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was taken. An
        // interrupted call is repeated; a result of 0 counts as failure, which keeps the loop from
        // spinning.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

// An empty name passes.
bool IsValidGroupName(const std::string& name)
{
    return name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

bool IsPlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // A zero byte would cut the name short once it is passed on as a C string.
    if (name.find_first_of("/\\") != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !blank(name.front()) && !blank(name.back());
}

bool PathExists(const std::string& path)
{
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    // Folders are accepted before the name is looked at, so a hidden folder counts as existing.
    if (S_ISDIR(st.st_mode))
        return true;
    std::string name = path;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const std::size_t slash = name.rfind('/');
    return name.compare(slash == std::string::npos ? 0 : slash + 1, 1, ".") != 0;
}

std::string AddBackslash(std::string text)
{
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

std::string ExpandHome(const std::string& path)
{
    if (path == "~")
        return HomeFolder();
    // With the home "/home/u", "~/x" becomes "/home/u/x". "~bob/x" stays as it is, and so does
    // "~/x" when no home is known.
    if (path.rfind("~/", 0) == 0) {
        const std::string home = HomeFolder();
        if (!home.empty())
            return AddBackslash(home) + path.substr(2);
    }
    return path;
}

std::string ApplicationsFolder()
{
    // A relative $XDG_DATA_HOME counts as unset, as the XDG base-directory rules say.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return AddBackslash(data) + "applications";
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : AddBackslash(home) + ".local/share/applications";
}

// A folder that cannot be opened gives an empty list, the same as an empty one. The names come in
// directory order, unsorted.
std::vector<std::string> MenuFolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

bool MakeFolders(const std::string& folder, mode_t mode)
{
    struct stat st;
    if (folder.empty())
        return false;
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // Without this, "/a/b/" would give "/a/b" as its own parent folder instead of "/a".
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::string parent = FolderOf(path);
    // Parents are made first. The recursion ends at an existing folder, at "/" (its own parent) or
    // at ".".
    if (parent != path && parent != "." && !MakeFolders(parent, mode))
        return false;
    // Another process may make the folder between the stat above and this call; that counts as
    // success if it is a folder. The umask still applies to the mode.
    return ::mkdir(path.c_str(), mode) == 0 || (errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

mode_t ModeForContents(const unsigned char* data, std::size_t size)
{
    // The literal is split because "E" would otherwise be read as another digit of the hex escape.
    const bool elf = size >= 4 && std::memcmp(data, "\x7f" "ELF", 4) == 0;
    const bool script = size >= 2 && data[0] == '#' && data[1] == '!';
    return elf || script ? 0755 : 0644;
}

WriteResult WriteFileReplacing(const std::string& path, const unsigned char* data, std::size_t size, mode_t mode)
{
    // The temporary file sits in the target's folder because rename cannot cross file systems.
    // mkostemp fills in the X's in place, so temp then holds the real name.
    std::string temp = AddBackslash(FolderOf(path)) + ".setup-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return WriteResult::OpenFailed;
    // mkostemp creates the file for its owner only; fchmod then sets the exact mode, whatever the
    // umask. The fsync comes before the rename so that the path does not name data that has yet to
    // reach the disk.
    const bool written = WriteAll(fd, data, size) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // Closed even after a failed write, so the descriptor does not leak; close can itself report a
    // write error.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        return WriteResult::WriteFailed;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return WriteResult::OpenFailed;
    }
    return WriteResult::Ok;
}

// The argument a$b% becomes "a\$b%%", with the quotes included.
std::string QuoteExecArgument(const std::string& argument)
{
    // Quoted whole; inside the quotes ", `, $ and \ take a backslash, and a
    // literal % is written %% (a single one starts a field code).
    std::string out = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        out += c;
        if (c == '%')
            out += '%';
    }
    out += '"';
    return out;
}

// On failure out holds the part escaped so far. It is cleared before value is read, so the two
// must be different strings.
bool EscapeDesktopValue(const std::string& value, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < value.size();) {
        const std::size_t n = Utf8Length(value, i);
        if (n == 0)
            return false;
        const char c = value[i];
        if (n > 1) {
            out.append(value, i, n);
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == ' ' && i == 0) {
            out += "\\s"; // a leading blank would be taken for space around "="
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return false;
        } else {
            out += c;
        }
        i += n;
    }
    return true;
}

bool DesktopEntryText(const std::string& name, const std::string& target, const std::string& iconFile,
                      std::string& out)
{
    std::string n, exec, folder, icon;
    // Exec is quoted first and escaped second, so the backslash added by quoting is doubled: $
    // becomes \$ and then \\$ in the file. On failure out is left untouched.
    if (name.empty() || !EscapeDesktopValue(name, n) || !EscapeDesktopValue(QuoteExecArgument(target), exec) ||
        !EscapeDesktopValue(FolderOf(target), folder) || !EscapeDesktopValue(iconFile, icon))
        return false;
    out = "[Desktop Entry]\n"
          "Type=Application\n"
          "Version=1.0\n"
          "Name=" + n + "\n"
          "Exec=" + exec + "\n"
          "Path=" + folder + "\n"
          "Icon=" + icon + "\n"
          "Terminal=false\n"
          "Categories=AudioVideo;Audio;Midi;\n";
    return true;
}

bool CreateShortcut(const std::string& linkPath, const std::string& name, const std::string& target,
                    const std::string& iconFile, int /*iconIndex*/)
{
    std::string text;
    if (!DesktopEntryText(name, target, iconFile, text))
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    return WriteFileReplacing(linkPath, bytes, text.size(), 0644) == WriteResult::Ok;
}

} // namespace tcr::setup
