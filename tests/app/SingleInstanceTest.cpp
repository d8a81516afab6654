// One copy per user and desktop: a second start hands over to the first and
// ends, copies started together run once, a copy on another desktop runs
// beside, "develop.trg" beside the program allows more copies. Runs the
// real program from a temporary program folder; the holder's side is also
// tried in this process.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "app/SingleInstance.h"
#include "platform/core/InstanceLock.h"

#include <QWidget>
#include <atomic>
#include <cstring>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs copies of the real program as child processes that share one temporary runtime folder. A
// test learns who holds the instance from the socket file appearing there and from which processes
// end or keep running.
class SingleInstance : public ::testing::Test {
protected:
    // The folders are removed with the fixture, so each test starts without a marker, settings or
    // socket from another.
    QTemporaryDir program, config, runtime;
    QString exe;

    // The program is copied rather than run in place so that a test can put a marker file beside
    // it without touching the build folder.
    void SetUp() override
    {
        // The tests and the program land in the same folder.
        const QString bin = QCoreApplication::applicationDirPath();
        // The program and the libraries it finds beside itself.
        for (const QString& f : QDir(bin).entryList({"tcr95", "*.so*"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(bin + "/" + f, program.path() + "/" + f)) << f.toStdString();
        exe = program.path() + "/tcr95";
        QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    }

    // The display name stands for the desktop. The offscreen platform opens no X display, so ":91"
    // and ":92" need no server behind them. A failed assertion here leaves only this helper, not
    // the calling test.
    void Start(QProcess& p, const QString& display = ":91")
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(exe, {});
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // The first copy has taken the instance and listens.
    bool WaitForSocket()
    {
        // 300 rounds of 50 ms give the copy about 15 seconds to come up.
        for (int i = 0; i < 300; ++i) {
            // QDir lists sockets only with the System filter; with Files alone the folder would
            // look empty.
            if (!QDir(runtime.path()).entryList({"TMainTunecrate-*.socket"}, QDir::System).isEmpty())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // kill() sends SIGKILL, so the program gets no chance to tidy up, and its socket file can
    // remain.
    static void Stop(QProcess& p)
    {
        if (p.state() == QProcess::NotRunning)
            return;
        p.kill();
        p.waitForFinished(5000);
    }
};

TEST_F(SingleInstance, SecondStartHandsOverAndEnds)
{
    QProcess first, second;
    Start(first);
    ASSERT_TRUE(WaitForSocket());
    // Started only once the first copy listens; otherwise either one could take the instance.
    Start(second);
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    Stop(first);
}

TEST_F(SingleInstance, CopiesStartedTogetherRunOnce)
{
    // QProcess can be neither copied nor moved, hence the pointers.
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < 4; ++i) {
        copies.push_back(std::make_unique<QProcess>());
        Start(*copies.back());
    }
    // All but one hand over to the one that took the instance, once it
    // has come up far enough to answer.
    QElapsedTimer clock;
    clock.start();
    int ended = 0;
    while (clock.elapsed() < 20000) {
        ended = 0;
        // waitForFinished() returns false for a process that had already ended, so the state is
        // asked as well. Either way a copy adds one, and the count starts afresh each round: two
        // ended earlier and one ending now give 3.
        for (auto& p : copies)
            ended += p->waitForFinished(10) || p->state() == QProcess::NotRunning;
        if (ended == 3)
            break;
    }
    int running = 0;
    for (auto& p : copies) {
        // One more short wait lets a late exit of the last copy be noticed, which would leave none
        // running and fail the test.
        p->waitForFinished(100);
        if (p->state() == QProcess::NotRunning) {
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0);
        } else {
            ++running;
        }
    }
    EXPECT_EQ(running, 1);
    for (auto& p : copies)
        Stop(*p);
}

TEST_F(SingleInstance, ACopyOnAnotherDesktopRunsBeside)
{
    QProcess first, second;
    Start(first, ":91");
    ASSERT_TRUE(WaitForSocket());
    Start(second, ":92");
    // Still running after two seconds counts as running beside; a hand-over would have ended it.
    EXPECT_FALSE(second.waitForFinished(2000)); // its window would be on its own desktop
    EXPECT_EQ(first.state(), QProcess::Running);
    Stop(second);
    Stop(first);
}

TEST_F(SingleInstance, AKilledCopyDoesNotStopTheNext)
{
    QProcess first, second;
    Start(first);
    ASSERT_TRUE(WaitForSocket());
    Stop(first); // killed: its socket file stays behind
    ASSERT_FALSE(QDir(runtime.path()).entryList({"TMainTunecrate-*.socket"}, QDir::System).isEmpty());
    Start(second);
    // The leftover socket file has no listener, so the new copy must take the instance instead of
    // trying to hand over.
    EXPECT_FALSE(second.waitForFinished(2000));
    Stop(second);
}

TEST_F(SingleInstance, MarkerFileBesideTheProgramAllowsAnotherCopy)
{
    // Left empty: its presence alone is what counts.
    QFile marker(program.path() + "/develop.trg");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    QProcess first, second;
    Start(first);
    Start(second);
    EXPECT_FALSE(second.waitForFinished(2000)); // both keep running
    EXPECT_EQ(first.state(), QProcess::Running);
    // With the marker no lock or socket file is made at all, which is why this test does not call
    // WaitForSocket().
    EXPECT_TRUE(QDir(runtime.path()).entryList({"TMainTunecrate-*"}, QDir::System | QDir::Files).isEmpty());
    Stop(second);
    Stop(first);
}

// The holder's side in this process: the later copy asks from a thread.
class Holder : public SingleInstance {
protected:
    void SetUp() override
    {
        SingleInstance::SetUp();
        // Must be set before the instance is taken below, so that this process works in the test's
        // folder too.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        base = tcr::InstanceBase("TMainTunecrate");
        ASSERT_EQ(lock.Take(base, 1s), tcr::TInstanceOutcome::First);
    }

    // Runs a later copy's hand-over while this thread serves.
    tcr::TInstanceOutcome Later()
    {
        // -1 means the thread has no result yet. Take() blocks in that thread while the server
        // answers from this thread's event loop, so calling it here directly would leave nobody to
        // answer.
        std::atomic<int> outcome{-1};
        std::thread later([&] {
            tcr::TInstanceLock l;
            outcome = int(l.Take(base, 5s));
        });
        // The sleeps alone add up to 5 seconds, as long as the later copy is willing to wait.
        for (int i = 0; i < 1000 && outcome < 0; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        // A std::thread must be joined before it is destroyed, or the process terminates.
        later.join();
        QCoreApplication::processEvents();
        return tcr::TInstanceOutcome(int(outcome));
    }

    std::string base;
    // Held for the whole test; the servers built on its descriptor are locals of the test body and
    // go first.
    tcr::TInstanceLock lock;
};

TEST_F(Holder, RequestRestoresAMinimisedWindow)
{
    QWidget window;
    window.showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.isMinimized());
    tcr::SingleInstanceServer server(lock.ListenFd());
    // The callback keeps a reference to the window, which is declared before the server and so
    // outlives it.
    server.SetOnRestore([&window] { tcr::RestoreWindow(&window); });
    EXPECT_EQ(Later(), tcr::TInstanceOutcome::HandedOver);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(Holder, RequestWhileTheWindowIsMadeRestoresItOnceItExists)
{
    tcr::SingleInstanceServer server(lock.ListenFd());
    EXPECT_EQ(Later(), tcr::TInstanceOutcome::HandedOver);
    int restored = 0;
    // No events are processed before the check, so the remembered request has to be carried out
    // inside SetOnRestore() itself, and just once.
    server.SetOnRestore([&] { ++restored; });
    EXPECT_EQ(restored, 1);
}

// A forked child gives up root and asks for a restore. Folder and socket are opened to everyone
// first, so that the refusal comes from the server and not from file permissions.
TEST_F(Holder, ConnectionsOfOtherUsersAreNotServed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    // A listening socket in a folder the other user can reach.
    QTemporaryDir open;
    ::chmod(open.path().toLocal8Bit().constData(), 0755);
    const QByteArray path = (open.path() + "/s").toLocal8Bit();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 8), 0);
    ::chmod(path.constData(), 0777);
    int restored = 0;
    {
        // The inner block destroys the server before its descriptor is closed at the end.
        tcr::SingleInstanceServer server(fd);
        server.SetOnRestore([&] { ++restored; });
        // The child reports through a pipe, because test expectations made in a forked process
        // would not reach this one.
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // 'n' stays if switching user, connecting or sending fails, so a broken setup is not
            // mistaken for a refusal.
            char answer = 'n';
            const int c = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // The group is changed first, since after giving up root the process may no longer do
            // so.
            if (::setresgid(4321, 4321, 4321) == 0 && ::setresuid(4321, 4321, 4321) == 0 &&
                ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                ::send(c, "restore\n", 8, MSG_NOSIGNAL) == 8) {
                char buf[8];
                // Both an end of stream (0) and a reset (-1) count as closed.
                answer = ::recv(c, buf, sizeof buf, 0) > 0 ? 'y' : 'c'; // 'c': closed unanswered
            }
            ::write(pipeFds[1], &answer, 1);
            ::_exit(0);
        }
        char answer = 0;
        // The server needs this thread's events to handle the connection, so the wait for the
        // child's byte alternates with processing them.
        for (int i = 0; i < 500; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            pollfd p{pipeFds[0], POLLIN, 0};
            if (::poll(&p, 1, 5) > 0 && ::read(pipeFds[0], &answer, 1) == 1)
                break;
        }
        ::waitpid(child, nullptr, 0);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        EXPECT_EQ(answer, 'c');
    }
    EXPECT_EQ(restored, 0);
    ::close(fd);
}

} // namespace
