#include "app/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>

#include <pwd.h>
#include <unistd.h>

namespace tcr {

namespace {
const QByteArray kRestore = "restore\n";

QString UserName()
{
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(getuid());
}
} // namespace

QString SingleInstanceName()
{
    return QStringLiteral("TMainTunecrate-") + UserName();
}

bool HandOverToRunningCopy(const QString& name, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false; // nobody listening (or a stale socket file)
    socket.write(kRestore);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running copy answers once it has taken the request.
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.readAll().startsWith("ok");
}

void RestoreWindow(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

SingleInstanceServer::SingleInstanceServer(const QString& name, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        // A copy that ended without cleaning up leaves its socket behind;
        // a socket that still answers belongs to a live copy and stays.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(200)) {
            probe.abort();
        } else {
            QLocalServer::removeServer(name);
            server_->listen(name);
        }
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstanceServer::NewConnection);
}

bool SingleInstanceServer::Listening() const
{
    return server_->isListening();
}

void SingleInstanceServer::NewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->readAll().contains("restore"))
                return;
            socket->write("ok\n");
            socket->flush();
            if (OnRestore)
                OnRestore();
        });
    }
}

} // namespace tcr
