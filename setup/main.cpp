// The installer: one program that carries every shipped file and installs
// them through its wizard.
#include "setup/SetupDialog.h"
#include "setup/SetupResources.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("setup"));
    return tcr::setup::WinMain(tcr::setup::SetupModule(), nullptr);
}
