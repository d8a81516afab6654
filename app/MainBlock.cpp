#include "app/MainBlock.h"

#include "app/HintRoute.h"
#include "app/MainTunecrate.h"
#include "app/Resources.h"
#include "app/SingleInstance.h"
#include "dialogs/about.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QWidget>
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
    SetApplicationTitle("Tunecrate95");
    QApplication::setApplicationName("tcr95");
    QApplication::setApplicationDisplayName("Tunecrate95");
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
    TApplication app(argc, argv);
    InitAppResources();

    ProgramDir = QCoreApplication::applicationDirPath() + "/";

    // One copy only, unless the marker file lies beside the program.
    const bool develop = QFileInfo::exists(ProgramDir + "develop.trg");
    const QString instanceName = SingleInstanceName();
    if (!develop && HandOverToRunningCopy(instanceName))
        return 0;

    InitialiseApplication(app);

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

    std::unique_ptr<SingleInstanceServer> server;
    if (!develop) {
        server = std::make_unique<SingleInstanceServer>(instanceName);
        server->OnRestore = [w = main.get()] { RestoreWindow(w); };
    }

    main->show();
    const int rc = app.exec();

    server.reset();
    about->Host.EnableMainWindow = nullptr;
    MainTunecrate = nullptr;
    main.reset();
    about.reset();
    RemoveQtMessagePump();
    return rc;
}

} // namespace tcr
