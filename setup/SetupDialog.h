// The installer's wizard: welcome, destination folder, menu group and ready
// pages; Finish installs the shipped files into the folder, adds the menu
// entry and reports the outcome in one box.
#pragma once

#include "setup/ApiDialog.h"
#include "setup/Inifile.h"

#include <QImage>
#include <memory>
#include <string>

namespace tcr::setup {

class TSetupDialog : public ApiDialog {
public:
    TSetupDialog(HINSTANCE hInstance, std::uint16_t templateId, HWND parent);
    ~TSetupDialog() override;

    LRESULT InitDialog(WPARAM wParam, LPARAM lParam) override;
    LRESULT Command(unsigned code, unsigned id, LPARAM control) override;
    LRESULT DrawItem(WPARAM id, LPARAM item) override;
    // The close box: the same as Cancel.
    LRESULT Close() override;

    // Shows the page; leaving page 2 with an invalid group keeps it there.
    void SetPage(int page);
    // Lets the user choose the destination's parent folder; false when the
    // browser was cancelled.
    bool BrowseFolder();
    int BrowseCallback(HWND window, unsigned message, LPARAM value);
    // Asks whether to quit; true for Yes.
    bool ConfirmAbort();
    // Installs, reports the outcome and closes the wizard.
    void Install();
    void ExtractFiles();
    void SaveBuffer(const unsigned char* data, std::size_t size, const std::string& path);

    std::string BrowseName; // the folder highlighted in the browser
    std::string DestPath;   // the destination's parent folder; while installing the install folder
    std::string AppPath;    // the application's folder inside it
    std::string AppName;
    std::string GroupName;
    std::string LinkPath;   // the menu's folder with a trailing "/"; while installing the entry's path
    std::string Scratch;
    std::string BrowsePath; // the folder last highlighted, with a trailing "/"
    std::unique_ptr<TInifile> Ini;
    QImage Picture;
    int Page = 0;
};

// The browser's callback, handing its messages to the wizard in data.
int BrowseCallbackProc(HWND window, unsigned message, LPARAM value, LPARAM data);

// Runs the installer from its module; a previous instance returns at once.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance);

} // namespace tcr::setup
