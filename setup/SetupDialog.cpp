/*
 * Runs a four-page setup wizard and the installation behind it. The constructor reads the settings
 * text and the picture from the program's resources, InitDialog fills the controls, and Command
 * moves between the pages through SetPage. Page is the state that decides what is shown and
 * whether the Next button goes on or installs. On the last page Install creates the folder, writes
 * the files and makes the shortcut; failures there are thrown as SetupError and reported in one
 * place before the dialog closes.
 */
#include "setup/SetupDialog.h"

#include "setup/SetupFiles.h"
#include "setup/SetupResources.h"
#include "setup/Shell.h"

#include <QPainter>
#include <cctype>
#include <limits>
#include <sys/stat.h>

namespace tcr::setup {

namespace {

// Indexed by Page. The first text has two places for a value, the others one.
const char* const kPageTexts[4] = {
    "Welcome to %s Setup.\n\nThis program will install %s on your system.\n\nTo continue press 'Next', to abort "
    "Setup click 'Cancel' any moment during the setup procedure. To go back a step in the setup click 'Back'.",
    "Setup will install %s in the following folder.\n\nTo specify another folder press the 'Browse' button and "
    "select another on from the browser list. When you have finished, click 'Next' to continue.",
    "Setup can create a shortcut icon on your Start Menu.\n\nBy default it creates this shortcut in a new Start "
    "Menu group called '%s'. To change this location, choose another destination group by choosing from or typing "
    "in a new group in the list. When you are finished, click 'Next' to continue.",
    "Setup is now ready to install %s on your system.\n\nTo start click 'Finish', to abort install click 'Cancel'. "
    "To change the settings made, click 'Back'.",
};
const char* const kNoGroup = "You didn't select a valid item for the startmenu group.\n\nPlease revise your entry "
                             "or select one from the list.";
const char* const kBadGroup = "A Start Menu group may not contain any of the\nfollowing characters: \\ / : * ?  < > "
                              "|\n\nPlease revise your entry or select one from the list.";
const char* const kInvalidEntry = "Invalid Entry...";
const char* const kSetupError =
    "Setup was unable to %s.\n\nTo solve this problem check the following:\n1.\tIs the integrity of the "
    "distribute archive valid?\n2.\tDoes the destination folder exists, and if so\n  \tdoes it contain readonly "
    "files?\n3.\tReboot your system.\n4.\tRestart this Setup.\n";

// The failures of an installation, each with the phrase its report shows.
struct SetupError {
    const char* phrase;
};
// Thrown from Install and the methods it calls, and caught in Install; the phrase completes the
// sentence that opens kSetupError.
const SetupError kCreateDestination{"create the destination directory"};
const SetupError kExtract{"extract one or more files from itself"};
const SetupError kOpenForWriting{"open file for writing"};
const SetupError kFindFiles{"find one or more file in itself"};
const SetupError kCreateGroup{"create the start-menu group"};
const SetupError kCreateShortcut{"create the shortcut"};

constexpr int kPictureWidth = 98;
constexpr int kPictureHeight = 90;

// The text with each "%s" replaced by the next value.
std::string Format(const char* text, std::initializer_list<std::string> values)
{
    std::string out;
    auto next = values.begin();
    for (const char* p = text; *p; ++p) {
        // Inserted values are not scanned again, so a %s inside one stays as it is. Surplus values
        // are ignored, and a %s with no value left is copied unchanged.
        if (p[0] == '%' && p[1] == 's' && next != values.end()) {
            out += *next++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// The leading decimal digits of the text; 0 when there are none.
long LeadingNumber(const char* text)
{
    // For "12 files" n goes 0, 1, 12 and the loop stops at the space; a leading sign or space
    // gives 0.
    long n = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        // Stops before n * 10 + 9 could overflow and answers the largest long instead.
        if (n > (std::numeric_limits<long>::max() - 9) / 10)
            return std::numeric_limits<long>::max();
        n = n * 10 + (*text - '0');
    }
    return n;
}

bool Ticked(ApiDialog& dialog, int id)
{
    // A missing control answers 0, which counts as not ticked.
    return dialog.SendItemMessage(id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

} // namespace

TSetupDialog::TSetupDialog(HINSTANCE hInstance, std::uint16_t templateId, HWND parent)
    : ApiDialog(hInstance, templateId, parent)
{
    // The settings text is read where it lies, in the program's own data.
    const RawResource* ini = FindRawResource(hInstance, RC_SETUPINI);
    // Without a settings resource the reader gets an empty text, so each lookup gives its default
    // and the dialog can still be built.
    const bool hasIni = ini && ini->data;
    Ini = std::make_unique<TInifile>(hasIni ? reinterpret_cast<const char*>(ini->data) : "", hasIni ? ini->size : 0);
    DestPath = ExpandHome(Ini->ReadString("DEFAULTS", "destpath", "~/"));
    AppPath = Ini->ReadString("DEFAULTS", "apppath", "IniError");
    AppName = Ini->ReadString("DEFAULTS", "appname", "[INI ERROR]");
    GroupName = Ini->ReadString("DEFAULTS", "groupname", "ERROR GROUP");
    Picture = LoadBitmapResource(hInstance, IDB_PICTURE);
}

TSetupDialog::~TSetupDialog() = default;

LRESULT TSetupDialog::InitDialog(WPARAM, LPARAM)
{
    // Keeps SetPage from checking the group field, which is not filled yet at this point, should
    // Page hold a 2.
    Page = -1;
    SetPage(0);
    LinkPath = ApplicationsFolder();
    if (!LinkPath.empty()) {
        LinkPath = AddBackslash(LinkPath);
        for (const std::string& entry : MenuFolderEntries(LinkPath))
            SendItemMessage(IDC_GROUP, CB_ADDSTRING, 0, LPARAM(entry.c_str()));
        // Looked up before it is added, so a group that already exists is selected and not listed
        // twice. CB_ADDSTRING returns the new entry's index, which serves the selection just as
        // well.
        LRESULT at = SendItemMessage(IDC_GROUP, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(GroupName.c_str()));
        if (at == CB_ERR)
            at = SendItemMessage(IDC_GROUP, CB_ADDSTRING, 0, LPARAM(GroupName.c_str()));
        SendItemMessage(IDC_GROUP, CB_SETCURSEL, WPARAM(at), 0);
    }
    SetWindowText(GetDlgItem(hwnd, IDC_FOLDER), AddBackslash(DestPath) + AppPath + "/");
    SetWindowIcon(hwnd, hInstance, IDI_SETUP);
    SetWindowText(hwnd, Format("Setup for %s v%s", {AppName, Ini->ReadString("DEFAULTS", "version", "x.xx")}));
    SendItemMessage(IDC_SHORTCUT, BM_SETCHECK, BST_CHECKED, 0);
    return 0;
}

// Shows a page, unless the group field on page 2 holds no usable name. That check runs on leaving
// the page in either direction while the shortcut is ticked; a refusal returns before Page
// changes, so the controls still match it.
void TSetupDialog::SetPage(int page)
{
    if (Page == 2 && Ticked(*this, IDC_SHORTCUT)) {
        const std::string group = GetWindowText(GetDlgItem(hwnd, IDC_GROUP));
        // Besides the characters a folder name must not hold, names that
        // would not make a folder of their own inside the menu are refused.
        const char* warning = group.empty()               ? kNoGroup
                              : !IsValidGroupName(group) ? kBadGroup
                              : !IsPlainName(group)      ? kNoGroup
                                                         : nullptr;
        if (warning) {
            MessageBox(hwnd, warning, kInvalidEntry, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    Page = page;
    EnableWindow(GetDlgItem(hwnd, IDC_BACK), Page >= 1);
    // The controls of the pages exist from the start and are just shown or hidden, so what the
    // user entered survives going back and forth.
    ShowWindow(GetDlgItem(hwnd, IDC_NOTE), Page == 0);
    ShowWindow(GetDlgItem(hwnd, IDC_FOLDER), Page == 1);
    ShowWindow(GetDlgItem(hwnd, IDC_BROWSE), Page == 1);
    ShowWindow(GetDlgItem(hwnd, IDC_SHORTCUT), Page == 2);
    ShowWindow(GetDlgItem(hwnd, IDC_GROUP), Page == 2);
    SetWindowText(GetDlgItem(hwnd, IDC_NEXT), Page == 3 ? "Finish" : "&Next >");
    if (Page >= 0 && Page <= 3) {
        // Page 2 speaks of the group, the other pages of the program. The value is passed twice
        // for the first text; Format ignores the surplus on the others.
        const std::string& value = Page == 2 ? GroupName : AppName;
        SetWindowText(GetDlgItem(hwnd, IDC_TEXT), Format(kPageTexts[Page], {value, value}));
    }
}

LRESULT TSetupDialog::Command(unsigned, unsigned id, LPARAM)
{
    switch (int(id)) {
    case IDC_NEXT:
        // Page 3 is the last, so Page + 1 stays within the four texts.
        if (Page == 3)
            Install();
        else
            SetPage(Page + 1);
        break;
    case IDC_BACK:
        if (Page >= 1)
            SetPage(Page - 1);
        break;
    case IDC_CANCEL:
        if (ConfirmAbort())
            CloseDialog();
        break;
    case IDC_BROWSE:
        if (BrowseFolder()) {
            DestPath = BrowsePath;
            // BrowsePath has been through AddBackslash already, so AppPath can follow directly.
            SetWindowText(GetDlgItem(hwnd, IDC_FOLDER), DestPath + AppPath + "/");
        }
        break;
    case IDC_SHORTCUT:
        // The box has already toggled when its click arrives, so this is the new state.
        EnableWindow(GetDlgItem(hwnd, IDC_GROUP), Ticked(*this, IDC_SHORTCUT));
        break;
    default:
        break; // Escape's IDCANCEL among them: there is no such button
    }
    return 0;
}

LRESULT TSetupDialog::Close()
{
    // Replaces the plain closing of the base class: the close box asks the same question as
    // Cancel.
    return Command(BN_CLICKED, IDC_CANCEL, 0);
}

bool TSetupDialog::ConfirmAbort()
{
    const std::string text = Format("Setup is not yet completed. If you quit setup now,\n%s will NOT be installed on "
                                    "your system.\n\nAre you sure you want to abort?",
                                    {AppName});
    return MessageBox(hwnd, text, "Confirm...", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Lets the user pick a folder and leaves it in BrowsePath; changing DestPath is up to the caller,
// and false means keep it. The object travels through info.data to BrowseCallbackProc, which hands
// the browser's events to BrowseCallback.
bool TSetupDialog::BrowseFolder()
{
    BrowseInfo info;
    info.owner = hwnd;
    info.title = Format("Select the folder you want to install %s into:", {AppName});
    info.callback = BrowseCallbackProc;
    info.data = LPARAM(this);
    // The callback preselects BrowseName when the browser opens, so it must hold the current
    // destination before the call.
    BrowseName = DestPath;
    // A cancelled browser leaves the destination as it was, whatever was
    // highlighted while it was open.
    const std::optional<std::string> chosen = BrowseForFolder(info);
    if (!chosen || chosen->empty())
        return false;
    // The returned folder counts, replacing whatever the last selection event stored.
    BrowseName = *chosen;
    BrowsePath = AddBackslash(*chosen);
    return true;
}

int TSetupDialog::BrowseCallback(HWND window, unsigned message, LPARAM value)
{
    if (message == BFFM_INITIALIZED) {
        BrowserSetStatusText(window, BrowseName);
        BrowserSetSelection(window, BrowseName);
        SetWindowText(window, "Select location to install...");
    } else if (message == BFFM_SELCHANGED && value) {
        // value points to the text of the selected path here. The status line shows the folder the
        // program would get, not just the one selected.
        BrowseName = reinterpret_cast<const char*>(value);
        BrowsePath = AddBackslash(BrowseName);
        BrowserSetStatusText(window, BrowsePath + AppPath + "/");
    }
    return 0;
}

int BrowseCallbackProc(HWND window, unsigned message, LPARAM value, LPARAM data)
{
    auto* dialog = reinterpret_cast<TSetupDialog*>(data);
    return dialog ? dialog->BrowseCallback(window, message, value) : 0;
}

LRESULT TSetupDialog::DrawItem(WPARAM id, LPARAM item)
{
    const auto* draw = reinterpret_cast<const DrawItemStruct*>(item);
    // The null test on Picture has to come before pixelColor, which needs an existing pixel.
    if (int(id) != IDC_PICTURE || !draw || draw->itemAction != ODA_DRAWENTIRE || !draw->hDC || Picture.isNull())
        return 0;
    QPainter& p = *draw->hDC;
    // The area takes the colour of the picture's top-left pixel, so the
    // picture sits centred on its own background.
    p.fillRect(QRect(0, 0, draw->right, draw->bottom), Picture.pixelColor(0, 0));
    // In an area of 110 by 100 the picture starts at (6, 5). A smaller area gives a negative
    // start, and the button's clip cuts off what sticks out.
    p.drawImage(QPoint((draw->right - kPictureWidth) / 2, (draw->bottom - kPictureHeight) / 2), Picture,
                QRect(0, 0, kPictureWidth, kPictureHeight));
    return 0;
}

// The folder comes first, then the files, then the shortcut that points at the program. DestPath
// and LinkPath are extended on the way and not restored, so a second run would nest the folders;
// closing the dialog at the end, after success and reported failure alike, prevents one.
void TSetupDialog::Install()
{
    try {
        if (!IsPlainName(AppPath))
            throw kCreateDestination;
        DestPath = AddBackslash(DestPath) + AppPath;
        // A folder already there is accepted. mkdir makes just this last level, so its parent must
        // exist, and the process's umask may take bits from 0755.
        if (!PathExists(DestPath) && ::mkdir(DestPath.c_str(), 0755) != 0)
            throw kCreateDestination;
        ExtractFiles();
        if (Ticked(*this, IDC_SHORTCUT)) {
            const std::string group = GetWindowText(GetDlgItem(hwnd, IDC_GROUP));
            // The group is checked again because it becomes part of a path now. LinkPath is empty
            // when InitDialog got no menu folder, and there is then no place for a group.
            if (LinkPath.empty() || !IsValidGroupName(group) || !IsPlainName(group) || !MakeFolders(LinkPath, 0700))
                throw kCreateGroup;
            // LinkPath grows from the menu folder to the group and then to the shortcut file;
            // InitDialog has already put it through AddBackslash.
            LinkPath += group;
            if (!PathExists(LinkPath) && ::mkdir(LinkPath.c_str(), 0755) != 0)
                throw kCreateGroup;
            const std::string file = Ini->ReadString("DEFAULTS", "shortcutfile", "Setuperror.desktop");
            const std::string program = Ini->ReadString("DEFAULTS", "shortcutexe", "SetupError");
            if (!IsPlainName(file) || !IsPlainName(program))
                throw kCreateShortcut;
            LinkPath += "/" + file;
            const std::string target = DestPath + "/" + program;
            // The program's icon lies beside it, named after it.
            if (!CreateShortcut(LinkPath, AppName, target, target + ".png", 0))
                throw kCreateShortcut;
        }
        MessageBox(hwnd, Format("%s is successfully installed on your system.", {AppName}), "Setup Completed...",
                   MB_OK | MB_ICONINFORMATION);
    } catch (const SetupError& e) {
        MessageBox(hwnd, Format(kSetupError, {e.phrase}), "Setup Error...", MB_OK | MB_ICONSTOP);
    }
    CloseDialog();
}

void TSetupDialog::ExtractFiles()
{
    const long wanted = LeadingNumber(Ini->ReadString("FILES", "numfiles", "0"));
    long found = 0;
    // The files have consecutive ids, and the first gap ends them. id is wider than the 16-bit
    // resource ids, so it can pass 0xFFFF and end the loop instead of wrapping to 0.
    for (unsigned id = RC_FIRSTFILE; id <= 0xFFFF; ++id) {
        const RawResource* file = FindRawResource(hInstance, std::uint16_t(id));
        if (!file)
            break;
        if (!file->data)
            throw kExtract;
        // The key counts from zero: the resource at RC_FIRSTFILE + 2 is named by filename2.
        // Without such a line the key itself serves as the file name.
        const std::string key = "filename" + std::to_string(id - RC_FIRSTFILE);
        const std::string name = Ini->ReadString("FILES", key.c_str(), key.c_str());
        if (!IsPlainName(name))
            throw kExtract;
        SaveBuffer(file->data, file->size, AddBackslash(DestPath) + name);
        ++found;
    }
    // More files than numfiles says are accepted; a missing or non-numeric count reads as 0 and
    // demands none.
    if (found < wanted)
        throw kFindFiles;
}

void TSetupDialog::SaveBuffer(const unsigned char* data, std::size_t size, const std::string& path)
{
    // Turns a failed write into the error that Install reports: one phrase for a file that cannot
    // be opened, another for one that cannot be written in full.
    switch (WriteFileReplacing(path, data, size, ModeForContents(data, size))) {
    case WriteResult::Ok:
        return;
    case WriteResult::OpenFailed:
        throw kOpenForWriting;
    case WriteResult::WriteFailed:
        throw kExtract;
    }
}

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance)
{
    // Quits at once when a previous instance is passed in. Otherwise the map is emptied before the
    // first window is looked up, and the return value is 0 whether or not the installation worked.
    if (hPrevInstance)
        return 0;
    ResetDialogMap();
    TSetupDialog dialog(hInstance, IDD_SETUP, nullptr);
    dialog.DoModal();
    return 0;
}

} // namespace tcr::setup
