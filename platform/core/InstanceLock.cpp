// The instance lock and the hand-over to the copy that holds it.
#include "platform/core/InstanceLock.h"

#include "platform/core/Paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace tcr {

namespace {

// A folder that only this user can enter, and no link to one.
bool PrivateFolder(const std::string& dir)
{
    // lstat examines the name itself, so a link fails S_ISDIR even when the folder it leads to
    // would pass. The path should have no trailing slash, since lstat would then follow the link.
    // Mode 0700 gives 0 under the mask 077; 0750 leaves 050 and is refused.
    struct stat st;
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

std::string DisplayName()
{
    std::string name;
    if (const char* x = std::getenv("DISPLAY"); x && *x) {
        // ":0.0" and ":0" are the same desktop.
        name = x;
        const auto colon = name.rfind(':');
        const auto dot = name.rfind('.');
        // The dot must stand after the last colon: "host.lan:0.1" is cut to "host.lan:0", but
        // "host.lan:0" keeps its dot, which belongs to the host name.
        if (colon != std::string::npos && dot != std::string::npos && dot > colon)
            name.resize(dot);
    } else if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) {
        name = w;
    } else {
        name = "none";
    }
    // Only plain characters go into the file name; a long name (a Wayland
    // socket given as a path) is replaced by its hash.
    static const char hex[] = "0123456789ABCDEF";
    std::string safe;
    for (const char c : name) {
        // "%" is escaped too, so two different names cannot become the same one; "/run/x" becomes
        // "%2Frun%2Fx". The cast is needed because isalnum is undefined for a negative char.
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == ':') {
            safe += c;
        } else {
            safe += '%';
            safe += hex[static_cast<unsigned char>(c) >> 4];
            safe += hex[static_cast<unsigned char>(c) & 15];
        }
    }
    if (safe.size() <= 40)
        return safe;
    // The hash is taken over the unescaped name and wraps in unsigned 64-bit arithmetic. Copies
    // find each other by this name, so each must compute it in the same way.
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    std::string hashed = "h";
    // Sixteen digits from the highest down, leading zeros included, so a hashed name has 17
    // characters with its "h".
    for (int i = 60; i >= 0; i -= 4)
        hashed += hex[(h >> i) & 15];
    return hashed;
}

bool FillAddress(const std::string& path, sockaddr_un& addr)
{
    // An equal length is refused as well, because the terminating zero needs a byte: with a
    // 108-byte sun_path, 107 characters fit and 108 do not.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

std::string InstanceBase(std::string_view className)
{
    const std::string uid = std::to_string(::geteuid());
    std::string dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A runtime folder that is unset, relative or open to others is passed over in favour of the
    // temporary folder.
    if (runtime && runtime[0] == PathDelim && PrivateFolder(ExcludeTrailingPathDelimiter(runtime))) {
        dir = ExcludeTrailingPathDelimiter(runtime);
    } else {
        const char* tmp = std::getenv("TMPDIR");
        dir = IncludeTrailingPathDelimiter(tmp && tmp[0] == PathDelim ? tmp : "/tmp") + "tcr95-" + uid;
        ::mkdir(dir.c_str(), 0700);
        // The result of mkdir is not looked at, as the folder may be left from an earlier run;
        // this check decides for a new folder and an old one alike.
        if (!PrivateFolder(dir))
            return {};
    }
    std::string base = IncludeTrailingPathDelimiter(dir) + std::string(className) + "-" + uid + "-" + DisplayName();
    // The address is only a trial: ".socket" is the longer of the two extensions, so a base that
    // passes leaves room for both.
    sockaddr_un addr;
    if (!FillAddress(base + ".socket", addr))
        return {};
    return base;
}

long PeerUid(int fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    // The kernel records these credentials when the connection is set up, so the process at the
    // other end does not get to state its own user id.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return -1;
    return long(cred.uid);
}

TInstanceLock::~TInstanceLock()
{
    // The socket goes before the lock. In the other order a new copy could take the lock and bind
    // its own socket, and the unlink here would then remove that one.
    StopListening();
    if (lock_ >= 0)
        ::close(lock_);
}

void TInstanceLock::StopListening()
{
    // Makes a second call harmless, so the destructor may follow an explicit call.
    if (listen_ < 0)
        return;
    ::close(listen_);
    listen_ = -1;
    ::unlink(socketPath_.c_str());
}

// Tries the lock, asks the holder, and repeats every 20 ms until one of them succeeds or the
// patience is used up. Call it on an object that holds no lock, since lock_ is overwritten.
TInstanceOutcome TInstanceLock::Take(const std::string& base, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // The flock is what counts, not the presence of the file, so a lock file left by a crashed
    // copy blocks nobody. O_CLOEXEC keeps a program started from here from inheriting the
    // descriptor and holding the lock on.
    lock_ = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock_ < 0)
        return TInstanceOutcome::Unavailable;
    const std::string socketPath = base + ".socket";
    auto giveUp = [this](TInstanceOutcome outcome) {
        ::close(lock_);
        lock_ = -1;
        return outcome;
    };
    for (;;) {
        if (::flock(lock_, LOCK_EX | LOCK_NB) == 0)
            break;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return giveUp(TInstanceOutcome::Unavailable);
        if (AskHolder(socketPath, deadline))
            return giveUp(TInstanceOutcome::HandedOver);
        // Checked after both attempts, so even a patience of 0 tries the lock once before it gives
        // Busy.
        if (std::chrono::steady_clock::now() >= deadline)
            return giveUp(TInstanceOutcome::Busy);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // The instance is ours; a socket file left there belongs to a copy that
    // ended without removing it.
    ::unlink(socketPath.c_str());
    sockaddr_un addr;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The backlog lets requests queue up before the caller begins to accept.
    if (fd >= 0 && FillAddress(socketPath, addr) &&
        ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 64) == 0) {
        listen_ = fd;
        socketPath_ = socketPath;
    } else if (fd >= 0) {
        ::close(fd);
    }
    // First is returned even when the socket could not be set up, because the lock alone keeps
    // other copies out. listen_ is then -1, and later copies get no answer.
    return TInstanceOutcome::First;
}

// Makes one attempt. False is no final refusal: Take tries the lock again, as the holder may have
// ended meanwhile.
bool TInstanceLock::AskHolder(const std::string& socketPath, std::chrono::steady_clock::time_point deadline)
{
    sockaddr_un addr;
    if (!FillAddress(socketPath, addr))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Not listening yet (starting) or any more (closing): ask again later.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        return false;
    // Only a copy of this same user is believed.
    if (PeerUid(fd) != long(::geteuid()))
        return false;
    static const char request[] = "restore\n";
    // Only the 8 characters are sent, not the terminating zero. MSG_NOSIGNAL turns a connection
    // closed by the holder into an error instead of a SIGPIPE that would end this process.
    if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) != ssize_t(sizeof request - 1))
        return false;
    // The holder answers once its message loop runs, which may be after a
    // long start-up; an end of the connection without an answer means it
    // is closing.
    std::string answer;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        // Waits at most a second at a time, which also keeps a long patience within an int; a
        // timeout only goes round the loop to work out the time left again.
        const int r = ::poll(&p, 1, int(std::min<long long>(left.count(), 1000)));
        if (r < 0 && errno != EINTR)
            return false;
        if (r <= 0)
            continue;
        char buf[64];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        // A stream may deliver "o" and "k" in separate reads, so the pieces are joined before the
        // search.
        answer.append(buf, std::size_t(n));
        if (answer.find("ok") != std::string::npos)
            return true;
        // Bounds what a talkative peer can make this copy store.
        if (answer.size() > 256)
            return false;
    }
}

} // namespace tcr
