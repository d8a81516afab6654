#include "app/MainBlock.h"

#include "app/HintRoute.h"
#include "app/MainTunecrate.h"
#include "app/Resources.h"
#include "app/SingleInstance.h"
#include "dialogs/about.h"
#include "platform/core/Exceptions.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/qt/QtCursor.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtMessagePump.h"

namespace tcr {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        QWidget* owner = activeModalWidget() ? activeModalWidget() : activeWindow();
        ShowException(e, owner);
    } catch (...) {
        ShowException(Exception("Unknown error"), activeWindow());
    }
    return false;
}

QDateTime ProgramFileDate()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
}

void InitialiseApplication(QApplication& app)
{
    // The title of the default error boxes. No display name is set: Qt would
    // append it to every window's caption.
    SetApplicationTitle("Tunecrate95");
    QApplication::setApplicationName("tcr95");
    QApplication::setWindowIcon(QIcon(":/app/tcr95.png"));
    QApplication::setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    InstallQtMessageBoxHandler();
    InstallQtCursorHook();
    // The player's posted messages arrive through the Qt event loop.
    InstallQtMessagePump();
    InstallHintRoute(app);
}

int MainBlock(int argc, char** argv)
{
    // One copy only, unless the marker file lies beside the program. The
    // instance is taken before anything slow (even the connection to the
    // display), so copies started together cannot both run; a later copy
    // hands over to the running one, or waits while it starts or closes.
    TInstanceLock instance;
    if (!FileExists(ProgramFolder() + "develop.trg")) {
        const std::string base = InstanceBase("TMainTunecrate");
        if (!base.empty()) {
            switch (instance.Take(base, std::chrono::seconds(60))) {
            case TInstanceOutcome::HandedOver:
                return 0;
            case TInstanceOutcome::Busy:
                std::fprintf(stderr, "tcr95: another copy is running but does not answer.\n");
                return 1;
            case TInstanceOutcome::First:
            case TInstanceOutcome::Unavailable:
                break;
            }
        }
    }

    TApplication app(argc, argv);
    InitAppResources();
    ProgramDir = QCoreApplication::applicationDirPath() + "/";
    InitialiseApplication(app);

    // Requests of later copies wait in the socket until the message loop
    // runs; one that comes while the main window is made restores it then.
    std::unique_ptr<SingleInstanceServer> server;
    if (instance.ListenFd() >= 0)
        server = std::make_unique<SingleInstanceServer>(instance.ListenFd());

    // The splash: the about box with its progress bar.
    TAboutHost host;
    host.BuildDate = ProgramFileDate();
    auto about = std::make_unique<TAboutDlg>(std::move(host));
    about->SetSplashMode(true);
    about->show();
    about->repaint();
    QCoreApplication::processEvents();

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    auto main = std::make_unique<TMainTunecrate>(args, about.get());
    MainTunecrate = main.get();
    about->Host.EnableMainWindow = [w = main.get()](bool on) { w->SetFormEnabled(on); };
    if (server)
        server->SetOnRestore([w = main.get()] { RestoreWindow(w); });

    main->show();
    const int rc = app.exec();

    // Closed: later copies wait until this one has ended.
    server.reset();
    instance.StopListening();
    about->Host.EnableMainWindow = nullptr;
    MainTunecrate = nullptr;
    main.reset();
    about.reset();
    RemoveQtMessagePump();
    return rc;
}

} // namespace tcr
