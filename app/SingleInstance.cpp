/*
 * Answers restore requests on a listening socket. The notifier calls Accept, which wraps waiting
 * connections in QLocalSocket objects; their readyRead leads to Request, which replies and runs
 * onRestore_, or sets pending_ until SetOnRestore supplies the callback.
 */
#include "app/SingleInstance.h"

#include "platform/core/InstanceLock.h"

#include <QLocalSocket>
#include <QSocketNotifier>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

namespace tcr {

void RestoreWindow(QWidget* window)
{
    // Only a minimised window goes through showNormal, so a maximised one stays maximised.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

SingleInstanceServer::SingleInstanceServer(int listenFd, QObject* parent)
    : QObject(parent), fd_(listenFd), notifier_(new QSocketNotifier(listenFd, QSocketNotifier::Read, this))
{
    connect(notifier_, &QSocketNotifier::activated, this, &SingleInstanceServer::Accept);
}

void SingleInstanceServer::SetOnRestore(std::function<void()> onRestore)
{
    onRestore_ = std::move(onRestore);
    if (pending_ && onRestore_) {
        // Cleared before the call, so a callback that sets a new handler does not run the same
        // request again.
        pending_ = false;
        onRestore_();
    }
}

void SingleInstanceServer::Accept()
{
    // One activation may stand for several waiting connections, so accepting goes on until accept4
    // fails.
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        if (PeerUid(fd) != long(::geteuid())) {
            ::close(fd);
            continue;
        }
        auto* socket = new QLocalSocket(this);
        // The descriptor must be closed by hand if the socket does not take it over.
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, &SingleInstanceServer::Request);
    }
}

void SingleInstanceServer::Request()
{
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    if (!socket)
        return;
    // A request may arrive in pieces: an unfinished line stays buffered for the next readyRead,
    // unless more than 256 bytes have come without a line end.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > 256)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine();
    if (!line.startsWith("restore")) {
        socket->abort();
        return;
    }
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
    if (onRestore_)
        onRestore_();
    else
        pending_ = true;
}

} // namespace tcr
