// The program's entry: one copy per user and desktop, the splash while the main window
// loads, then the message loop until the main window closes.
#pragma once

#include <QApplication>
#include <QDateTime>
#include <QString>

namespace tcr {

// The application object. Exceptions that no command catches end up here
// and are shown as the default report (the silent abort shows nothing).
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The modification time of the running program file.
QDateTime ProgramFileDate();

// Sets the application-wide look: title, the system UI font, the message
// box and hint routes.
void InitialiseApplication(QApplication& app);

int MainBlock(int argc, char** argv);

} // namespace tcr
