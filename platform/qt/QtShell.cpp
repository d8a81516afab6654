// The desktop service (see QtShell.h).
#include "platform/qt/QtShell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QProcess>
#include <QUrl>

namespace tcr {

namespace {
TShellHandlers& Handlers()
{
    static TShellHandlers handlers;
    return handlers;
}
} // namespace

TShellHandlers SetShellHandlers(TShellHandlers handlers)
{
    TShellHandlers old = std::move(Handlers());
    Handlers() = std::move(handlers);
    return old;
}

bool OpenFolderInShell(const QString& folder)
{
    if (Handlers().OpenFolder)
        return Handlers().OpenFolder(folder);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool StartProgramDetached(const QString& program, const QStringList& args)
{
    if (Handlers().StartProgram)
        return Handlers().StartProgram(program, args);
    return QProcess::startDetached(program, args);
}

bool MoveFileToTrash(const QString& fileName)
{
    if (Handlers().MoveToTrash)
        return Handlers().MoveToTrash(fileName);
    // The home trash lives in the data folder; when that folder is missing
    // Qt cannot make the trash there and would put the file into a "files"
    // folder of the working directory instead.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return false;
    return QFile::moveToTrash(fileName);
}

} // namespace tcr
