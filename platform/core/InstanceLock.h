// One running copy of the program per user and desktop. The copy that
// holds the instance keeps an exclusive lock on a file in a folder private
// to the user and listens on a local socket beside it; a later copy that
// finds the lock taken asks the holder, over that socket, to restore its
// window ("restore", answered "ok") and ends. The lock is taken before
// anything slow, so copies started together cannot both run; a copy that
// finds the holder still starting (not answering yet) or closing (no
// longer listening) waits for its answer or its end. An answer counts only
// from a process of the same user.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace tcr {

// The path, without extension, of the lock (".lock") and the socket
// (".socket") of this user's copy on this desktop: in $XDG_RUNTIME_DIR, or
// without it in a folder "tcr95-<uid>" of the temporary folder that only
// the user can enter; named after the window class, the user id and the
// display ($DISPLAY without its screen number, else $WAYLAND_DISPLAY).
// Empty when there is no such private folder (somebody else's folder of
// that name, a link ...): the program then runs without the check.
std::string InstanceBase(std::string_view className);

enum class TInstanceOutcome {
    First,      // this copy holds the instance (and listens, see ListenFd)
    HandedOver, // the holder took the request: this copy should end
    Busy,       // the holder neither answered nor ended within the patience
    Unavailable // no lock file could be made: run without the check
};

class TInstanceLock {
public:
    TInstanceLock() = default;
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;
    // Stops listening and releases the lock.
    ~TInstanceLock();

    // Takes the instance of base or hands over to the copy that holds it.
    TInstanceOutcome Take(const std::string& base, std::chrono::milliseconds patience);
    // The listening socket (non-blocking) while this copy holds the
    // instance, or -1. The caller accepts on it; it stays owned here.
    int ListenFd() const { return listen_; }
    // A closing copy stops answering: copies started from now on wait
    // until this one has ended (and released the lock).
    void StopListening();

private:
    bool AskHolder(const std::string& socketPath, std::chrono::steady_clock::time_point deadline);
    int lock_ = -1;
    int listen_ = -1;
    std::string socketPath_;
};

// The user id of the process at the other end of a connected local
// socket, or -1 when it cannot be told.
long PeerUid(int fd);

} // namespace tcr
