// Help in the main window: the Contents and FAQ commands of the Help menu,
// the help contexts of the window's panels and menus (F1 shows the topic of
// the focused one), and the help window closed with the main window.
#include "app/MainTunecrate.h"

#include "controls/SlidePan.h"
#include "controls/dragpan.h"
#include "dialogs/Help.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace tcr {

void TMainTunecrate::ConnectHelp()
{
    InstallHelpKey();
    SetHelpContext(PnlSelect, hcSelector);
    SetHelpContext(pnlFile, hcFileList);
    SetHelpContext(PnlMedia, hcMediaPanel);
    SetHelpContext(PnlInfo, hcInfoBar);
    SetHelpContext(StatusBar, hcStatusBar);
    SetHelpContext(FilePopup, hcFileMenu);
    SetHelpContext(PlayPopup, hcMediaPanel);
    SetHelpContext(MutePopup, hcMixer);
    // The menus of the menu bar, in their order: Database, Edit, Options,
    // Midi, Help.
    int context = hcDatabaseMenu;
    for (QAction* a : menuBar()->actions())
        if (QMenu* m = a->menu())
            SetHelpContext(m, context++);
    connect(miContents, &QAction::triggered, this, [] { ShowHelp(hcContents); });
    connect(miFAQ, &QAction::triggered, this, [] { ShowHelp(hcFAQ); });
}

} // namespace tcr
