// One copy per user: a second start hands over to the first and ends;
// "develop.trg" beside the program allows more copies. Runs the real
// program from a temporary program folder.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "app/SingleInstance.h"

#include <QWidget>
#include <atomic>
#include <cstring>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class SingleInstance : public ::testing::Test {
protected:
    QTemporaryDir program, config, temp;
    QString exe;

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

    void Start(QProcess& p)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("TMPDIR", temp.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(exe, {});
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // The first copy listens once its main window exists.
    bool WaitForSocket()
    {
        for (int i = 0; i < 300; ++i) {
            if (!QDir(temp.path()).entryList({"TMainTunecrate-*"}, QDir::System).isEmpty())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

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
    Start(second);
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    Stop(first);
}

TEST_F(SingleInstance, MarkerFileBesideTheProgramAllowsAnotherCopy)
{
    QFile marker(program.path() + "/develop.trg");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    QProcess first, second;
    Start(first);
    Start(second);
    EXPECT_FALSE(second.waitForFinished(2000)); // both keep running
    EXPECT_EQ(first.state(), QProcess::Running);
    Stop(second);
    Stop(first);
}

TEST_F(SingleInstance, StaleSocketIsRemoved)
{
    // A socket file that nobody serves, as a crashed copy leaves it.
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    const QString name = tcr::SingleInstanceName();
    const QByteArray path = QDir(temp.path()).filePath(name).toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd); // bound, never listened, file left behind
    ASSERT_TRUE(QFile::exists(QString::fromLocal8Bit(path)));
    EXPECT_FALSE(tcr::HandOverToRunningCopy(name, 500));
    tcr::SingleInstanceServer server(name);
    EXPECT_TRUE(server.Listening());
}

TEST_F(SingleInstance, RequestRestoresAMinimisedWindow)
{
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    const QString name = tcr::SingleInstanceName();
    QWidget window;
    window.showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.isMinimized());
    tcr::SingleInstanceServer server(name);
    ASSERT_TRUE(server.Listening());
    server.OnRestore = [&window] { tcr::RestoreWindow(&window); };

    // The second copy's side runs on its own thread; this one serves.
    std::atomic<int> handedOver{-1};
    std::thread second([&] { handedOver = tcr::HandOverToRunningCopy(name, 5000) ? 1 : 0; });
    for (int i = 0; i < 500 && handedOver < 0; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    second.join();
    EXPECT_EQ(handedOver, 1);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

} // namespace
