// The instance lock: where it lives, one holder among copies started
// together, hand-over, waiting while the holder starts or closes, and
// answers of other users not believed.
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "platform/core/InstanceLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tcr;
using tcr::test::ScopedEnv;
using namespace std::chrono_literals;

namespace {

// What the holder's message loop does: answers each request with "ok".
class Holder {
public:
    explicit Holder(int listenFd) : thread_([this, listenFd] { Serve(listenFd); }) {}
    // The loop looks at the flag between requests, so the join waits about 20 ms when idle and up
    // to 2 seconds for a connection that sends nothing.
    ~Holder()
    {
        stop_ = true;
        thread_.join();
    }
    int answered() const { return answered_; }

private:
    void Serve(int fd)
    {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            // The short timeout exists so that the loop sees stop_ even if nobody connects.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int c = ::accept(fd, nullptr, nullptr);
            if (c < 0)
                continue;
            char buf[64];
            pollfd q{c, POLLIN, 0};
            // A connection closed without a request gives recv 0 and is neither answered nor
            // counted.
            if (::poll(&q, 1, 2000) > 0 && ::recv(c, buf, sizeof buf, 0) > 0) {
                ++answered_; // counted before the copy can see the answer
                ::send(c, "ok\n", 3, MSG_NOSIGNAL);
            }
            ::close(c);
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    // Declared last because members are built in order: the thread starts at once and uses both
    // atomics.
    std::thread thread_;
};

// Gives each test its own runtime folder and a fixed display name, so a program running on the
// real desktop is not disturbed. runtime must stay before xdg, which takes its path.
class InstanceLock : public ::testing::Test {
protected:
    test::TempDir runtime;
    ScopedEnv xdg{"XDG_RUNTIME_DIR", runtime.path().c_str()};
    ScopedEnv display{"DISPLAY", ":7"};
};

} // namespace

TEST_F(InstanceLock, LivesInAPrivateFolderNamedAfterUserAndDisplay)
{
    const std::string uid = std::to_string(::geteuid());
    const std::string base = InstanceBase("TMainTunecrate");
    EXPECT_EQ(base, runtime / ("TMainTunecrate-" + uid + "-:7"));
    {
        ScopedEnv screen("DISPLAY", ":7.0"); // the same desktop
        EXPECT_EQ(InstanceBase("TMainTunecrate"), base);
    }
    {
        ScopedEnv other("DISPLAY", ":8");
        EXPECT_NE(InstanceBase("TMainTunecrate"), base);
    }
    {
        ScopedEnv noX("DISPLAY", nullptr);
        ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-1");
        EXPECT_EQ(InstanceBase("TMainTunecrate"), runtime / ("TMainTunecrate-" + uid + "-wayland-1"));
        // This name is a full path of more than 100 characters. Used as it is, its slashes would
        // lead into other folders, and a socket address has little room for a path.
        ScopedEnv path("WAYLAND_DISPLAY", ("/run/" + std::string(100, 'w') + "/wayland-0").c_str());
        const std::string hashed = InstanceBase("TMainTunecrate");
        // The search starts behind the runtime folder and its slash, so it finds a slash only
        // within the name itself.
        EXPECT_EQ(hashed.find('/', runtime.path().size() + 1), std::string::npos) << hashed;
        EXPECT_FALSE(hashed.empty());
    }

    // Without a private runtime folder: a folder of the user's own in the
    // temporary folder, unless somebody else has put something there.
    test::TempDir tmp;
    ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
    const std::string own = tmp / ("tcr95-" + uid);
    ::chmod(runtime.path().c_str(), 0755); // not private
    // With mode 0755 the runtime folder is refused though it is the user's own, and the call makes
    // the folder in TMPDIR, with mode 0700 as checked below.
    EXPECT_EQ(InstanceBase("TMainTunecrate"), own + "/TMainTunecrate-" + uid + "-:7");
    struct stat st;
    ASSERT_EQ(::lstat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ScopedEnv none("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(InstanceBase("TMainTunecrate"), own + "/TMainTunecrate-" + uid + "-:7");

    ::rmdir(own.c_str());
    ::mkdir((tmp / "elsewhere").c_str(), 0700);
    // The link leads to a private folder of the same user, so the link itself is the one reason to
    // refuse.
    ASSERT_EQ(::symlink("elsewhere", own.c_str()), 0);
    EXPECT_EQ(InstanceBase("TMainTunecrate"), "") << "a link in the folder's place";
    ::unlink(own.c_str());
    ::mkdir(own.c_str(), 0777);
    ::chmod(own.c_str(), 0777);
    // The umask cuts the mode given to mkdir, so the chmod before this makes sure that others
    // really can enter.
    EXPECT_EQ(InstanceBase("TMainTunecrate"), "") << "a folder that others can enter";
    // Giving a folder away needs root. The mode is set back to 0700 first, so that the owner alone
    // decides the answer.
    if (::geteuid() == 0) {
        ::chmod(own.c_str(), 0700);
        ASSERT_EQ(::chown(own.c_str(), 4321, 4321), 0);
        EXPECT_EQ(InstanceBase("TMainTunecrate"), "") << "another user's folder";
    }
}

TEST_F(InstanceLock, CopiesStartedTogetherGetOneHolderAndTheOthersHandOver)
{
    const std::string base = InstanceBase("TMainTunecrate");
    constexpr int copies = 8;
    std::vector<TInstanceOutcome> outcomes(copies);
    std::vector<std::unique_ptr<TInstanceLock>> locks;
    // The locks live outside the threads, so the winner still holds its lock after its thread has
    // ended.
    for (int i = 0; i < copies; ++i)
        locks.push_back(std::make_unique<TInstanceLock>());
    // The threads spin until this is set, so that the calls to Take fall as close together as
    // possible.
    std::atomic<bool> go{false};
    // Declared after locks and so destroyed first: the serving thread has ended before its lock
    // goes. Each copy writes only its own element, so no mutex is needed.
    std::vector<std::unique_ptr<Holder>> holders(copies);
    std::vector<std::thread> threads;
    for (int i = 0; i < copies; ++i) {
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            outcomes[i] = locks[i]->Take(base, 10s);
            // The winner must begin to answer at once, as the others wait inside Take and would
            // give up after 10 seconds.
            if (outcomes[i] == TInstanceOutcome::First)
                holders[i] = std::make_unique<Holder>(locks[i]->ListenFd());
        });
    }
    go = true;
    for (auto& t : threads)
        t.join();
    int first = 0, handedOver = 0;
    for (int i = 0; i < copies; ++i) {
        first += outcomes[i] == TInstanceOutcome::First;
        handedOver += outcomes[i] == TInstanceOutcome::HandedOver;
        if (outcomes[i] == TInstanceOutcome::First) {
            EXPECT_GE(locks[i]->ListenFd(), 0);
        }
    }
    // With 8 copies that makes 1 holder and 7 hand-overs, so none may end as Busy.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(handedOver, copies - 1);
}

TEST_F(InstanceLock, ALaterCopyWaitsWhileTheHolderStartsOrCloses)
{
    const std::string base = InstanceBase("TMainTunecrate");
    auto holder = std::make_unique<TInstanceLock>();
    ASSERT_EQ(holder->Take(base, 1s), TInstanceOutcome::First);

    // Starting: listening, not yet answering. A copy waits for the answer.
    std::atomic<int> outcome{-1};
    std::thread waiting([&] {
        TInstanceLock later;
        outcome = int(later.Take(base, 10s));
    });
    std::this_thread::sleep_for(300ms);
    // The value -1 is the mark set before the thread started, so Take has not returned yet.
    EXPECT_EQ(outcome, -1) << "neither ran nor ended";
    {
        Holder loop(holder->ListenFd());
        // The join stands inside this scope because the loop must go on answering until the copy
        // has its answer.
        waiting.join();
        EXPECT_EQ(loop.answered(), 1);
    }
    EXPECT_EQ(outcome, int(TInstanceOutcome::HandedOver));

    // A holder that never answers: the copy gives up after its patience.
    TInstanceLock impatient;
    // The loop above has ended but the lock is still held and its socket still listens, so no
    // answer comes within 200 ms.
    EXPECT_EQ(impatient.Take(base, 200ms), TInstanceOutcome::Busy);

    // Closing: no longer listening, still saving. A copy waits until the
    // holder has ended, then runs itself.
    holder->StopListening();
    outcome = -1;
    std::thread next([&] {
        TInstanceLock later;
        outcome = int(later.Take(base, 10s));
    });
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(outcome, -1) << "still waiting";
    // Destroying the lock is what lets the waiting copy go on, well within its 10 seconds.
    holder.reset();
    next.join();
    EXPECT_EQ(outcome, int(TInstanceOutcome::First));

    // A socket left by a copy that was killed does not stop the next one.
    TInstanceLock after;
    EXPECT_EQ(after.Take(base, 1s), TInstanceOutcome::First);
    EXPECT_GE(after.ListenFd(), 0);
}

TEST_F(InstanceLock, AnAnswerFromAnotherUserIsNotBelieved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to answer as another user";
    const std::string base = InstanceBase("TMainTunecrate");
    // The lock held as by a live copy, and the socket served by a process
    // of another user that answers every request.
    const int lock = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    // A flock belongs to the opened file, not to the process, so a second open of the same file is
    // refused the lock even within this test.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s.socket", base.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is changed first, since after giving up the user id the right to do so is
        // gone. listen comes last because Linux reports to a connecting client the user who called
        // listen, here 4321 and not root.
        if (::setresgid(4321, 4321, 4321) != 0 || ::setresuid(4321, 4321, 4321) != 0 || ::listen(fd, 8) != 0)
            ::_exit(1);
        for (;;) {
            const int c = ::accept(fd, nullptr, nullptr);
            ::send(c, "ok\n", 3, MSG_NOSIGNAL);
            ::close(c);
        }
    }
    ::close(fd);
    bool served = false;
    // The child needs a moment until it listens, and until then connect fails. The probe tries for
    // about 2 seconds and also checks that the other side is seen as user 4321.
    for (int i = 0; i < 200 && !served; ++i) {
        const int probe = ::socket(AF_UNIX, SOCK_STREAM, 0);
        served = ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && PeerUid(probe) == 4321;
        ::close(probe);
        if (!served)
            std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(served);
    TInstanceLock later;
    // The child answers ok at once, so a copy that believed it would report HandedOver. Busy shows
    // that the answer was not accepted, while the held lock rules out First.
    EXPECT_EQ(later.Take(base, 500ms), TInstanceOutcome::Busy);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(lock);
}
