// The desktop service: a file moved to the freedesktop trash with its
// information file, and a program started with an argument that holds
// quotes, "$" and blanks, which arrives whole.
#include "platform/qt/QtShell.h"
#include "tests/support/TempDir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tcr;
using tcr::test::ReadAll;
using tcr::test::TempDir;
using tcr::test::WriteAll;

TEST(Shell, ATrashedFileLandsInTheTrashWithItsInformation)
{
    TempDir dir;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir / "data"));
    ::mkdir((dir / "songs").c_str(), 0755);
    WriteAll(dir / "songs/my song.mid", "MThd");

    const bool trashed = MoveFileToTrash(QString::fromStdString(dir / "songs/my song.mid"));
    if (oldData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
    ASSERT_TRUE(trashed);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir / "songs/my song.mid")));
    EXPECT_EQ(ReadAll(dir / "data/Trash/files/my song.mid"), "MThd");
    const std::string info = ReadAll(dir / "data/Trash/info/my song.mid.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u);
    // The original place, percent-encoded as the freedesktop trash format asks (some
    // Qt versions write it plain; both decode to the name).
    const std::size_t at = info.find("\nPath=");
    ASSERT_NE(at, std::string::npos) << info;
    const std::string path = info.substr(at + 6, info.find('\n', at + 1) - at - 6);
    EXPECT_EQ(QUrl::fromPercentEncoding(QByteArray::fromStdString(path)).toStdString(), dir / "songs/my song.mid");
    EXPECT_NE(info.find("DeletionDate="), std::string::npos);
}

TEST(Shell, AProgramGetsItsArgumentWhole)
{
    TempDir dir;
    const std::string script = dir / "sequencer";
    WriteAll(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
    ::chmod(script.c_str(), 0755);
    const QString name = QString::fromStdString(dir / "it's \"my\" $HOME `song`.mid");

    ASSERT_TRUE(StartProgramDetached(QString::fromStdString(script), {name}));
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(QString::fromStdString(dir / "args.txt")) && t.elapsed() < 5000)
        QThread::msleep(10);
    QThread::msleep(50); // the script may still be writing
    EXPECT_EQ(ReadAll(dir / "args.txt"), "1\n" + name.toStdString() + "\n");
}
