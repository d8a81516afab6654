// One copy of the program per user: the first copy listens on a local
// socket named after the main window's class and the user; a later copy
// asks it to restore its window and ends.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QWidget;

namespace tcr {

// "TMainTunecrate-<user>".
QString SingleInstanceName();

// Asks a running copy to restore its main window. True when a copy took
// the request (this copy should end); false when none answered.
bool HandOverToRunningCopy(const QString& name, int timeoutMs = 2000);

// Brings a window back in its normal size (also from minimised) and to the front.
void RestoreWindow(QWidget* window);

// The first copy's side: listens on the name (removing a stale socket) and
// calls OnRestore for each request.
class SingleInstanceServer : public QObject {
    Q_OBJECT
public:
    explicit SingleInstanceServer(const QString& name, QObject* parent = nullptr);
    bool Listening() const;
    std::function<void()> OnRestore;

private:
    void NewConnection();
    QLocalServer* server_;
};

} // namespace tcr
