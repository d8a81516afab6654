// The program's help: a manual of our own, one HTML file beside the program
// ("tunecrate.html"), shown in a window titled "Tunecrate Help". Windows,
// panels and menus carry help context numbers; each number leads to a
// topic (an anchor of the manual). F1 shows the topic of the focused
// control, or of the nearest of its parents that has a context.
//
// Like the message boxes, help goes through one service: the program shows
// the help window, tests install a handler that records the contexts asked
// for.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace tcr {

// The help contexts of the program's windows, panels and menus.
enum THelpContext : int {
    hcContents = 0,
    hcFAQ = 2,
    hcSelector = 20,      // the selector pane
    hcFileList = 21,      // the file list panel
    hcMediaPanel = 22,    // the media panel and the playlist's menu
    hcInfoBar = 23,       // the artist, title and comment edits
    hcStatusBar = 25,
    hcDatabaseMenu = 40,
    hcEditMenu = 41,
    hcOptionsMenu = 42,
    hcMidiMenu = 43,
    hcHelpMenu = 44,
    hcFileMenu = 50,      // the file list's pop-up menu
    hcMixer = 53,         // the mixer window and the mute menu
    hcMidiOptions = 60,
    hcKaraokeExit = 72,   // the karaoke window's Exit item
    hcCrossMatch = 80,
    hcExportOptions = 100,
    hcFind = 160,
    hcProperties = 180,
    hcChooseFolder = 260,
    hcScan = 280,
    hcGeneralOptions = 300,
    hcDuplicates = 320,
    hcKaraoke = 340,
};

// Every context that has a topic, in increasing order.
const std::vector<int>& HelpContexts();
// The anchor of a context's topic in the manual; empty for the contents and
// for a number without a topic (which shows the contents).
QString HelpAnchor(int context);
// The manual beside the running program.
QString HelpFileName();

// Shows the topic of a context (0: the contents).
void ShowHelp(int context);
// Closes the help window when it is open (the main window does at exit).
void CloseHelp();
// The help window while it is open, else null.
QWidget* HelpWindow();

using THelpHandler = std::function<void(int context)>;
// Installs the handler that ShowHelp calls and returns the previous one; an
// empty handler restores the help window.
THelpHandler SetHelpHandler(THelpHandler handler);

// The context of a widget; HelpContextOf looks at the widget and then its
// parents and gives the first context set (0 when there is none).
void SetHelpContext(QWidget* widget, int context);
int HelpContextOf(const QWidget* widget);

// F1 in any window of the program shows the help of the focused control
// (of the open menu while one is open). Needs the application object.
void InstallHelpKey();

} // namespace tcr
