// One copy of the program per user and desktop: the holder's side of the
// instance lock (platform/core/InstanceLock.h). It serves the restore
// requests of later copies on the listening socket that the lock made.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;
class QWidget;

namespace tcr {

// Brings a window back in its normal size (also from minimised) and to the front.
void RestoreWindow(QWidget* window);

class SingleInstanceServer : public QObject {
    Q_OBJECT
public:
    // Serves listenFd (non-blocking, owned by the caller). Connections of
    // other users are closed unanswered.
    explicit SingleInstanceServer(int listenFd, QObject* parent = nullptr);
    // What a request does. A request that came before (while the main
    // window was being made) is carried out at once.
    void SetOnRestore(std::function<void()> onRestore);

private:
    void Accept();
    void Request();
    int fd_;
    QSocketNotifier* notifier_;
    std::function<void()> onRestore_;
    bool pending_ = false;
};

} // namespace tcr
