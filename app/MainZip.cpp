// The file list's Add To Zip command: the archive is chosen through
// "Browse/Create" or one of the five remembered archives, and the selected
// rows' files go into it together with the archive's merged "midilog.txt".
// The work is done by the Qt-free zip run (app/ZipRun.h), which writes the
// archive in one step; this file shows its progress in the zip window and
// its reports in boxes on that window.
#include "app/MainTunecrate.h"
#include "app/ZipRun.h"
#include "controls/AniSymbl.h"
#include "dialogs/copymove.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/qt/QtFileDialogService.h"
#include "platform/qt/QtLongWork.h"
#include "platform/qt/QtText.h"

#include <QLabel>
#include <QProgressBar>

namespace tcr {

namespace {

// The zip run as the main window carries it out: the zip window's label and
// bar follow the file being stored, and the reports are boxes on it.
class TWindowZipHost : public TZipHost {
public:
    TWindowZipHost(TMainTunecrate& main, TZipDlg& dlg, TLongWork& work, const std::string& zipName)
        : main_(main), dlg_(dlg), work_(work), archive_(ExtractFileName(zipName))
    {
    }

    void FileStarted(const std::string& name, std::int64_t size) override
    {
        dlg_.Label1->setText("Adding " + FromPath(name) + " to " + FromPath(archive_));
        // One step of the bar per 32 KB of the file.
        const std::int64_t parts = size / TZipArchive::PartSize;
        dlg_.Progress->setRange(1, parts > 1 ? int(std::min<std::int64_t>(parts, 1 << 30)) : 1);
        dlg_.Progress->setValue(1);
        work_.KeepGoing();
    }
    void FilePart() override
    {
        if (dlg_.Progress->value() < dlg_.Progress->maximum())
            dlg_.Progress->setValue(dlg_.Progress->value() + 1);
        work_.KeepGoing();
    }
    bool Cancelled() override { return false; } // the zip window has no Cancel
    bool AskSkipDuplicates(const std::vector<std::string>& names) override
    {
        std::string list;
        for (const std::string& n : names)
            list += (list.empty() ? "" : ", ") + n;
        return MessageBox(&dlg_,
                          "More than one of the selected files is called " + list +
                              ".\r\rAn archive holds one file of each name, so only the first of them is added. "
                              "Do you want to add the files?",
                          "Zip Error...", MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    void ReportFile(const std::string& text) override
    {
        if (main_.SuppressZipErrors)
            return;
        const int answer = MessageBox(&dlg_, text + "\r\rDo you want to be prompted in case more errors occur?",
                                      "Zip Error...", MB_YESNO | MB_ICONSTOP);
        main_.SuppressZipErrors = answer != IDYES;
    }
    void ReportFailure(const std::string& text) override
    {
        MessageBox(&dlg_, text + "\r\rThe archive was not changed.", "Zip Error...", MB_OK | MB_ICONSTOP);
    }

private:
    TMainTunecrate& main_;
    TZipDlg& dlg_;
    TLongWork& work_;
    std::string archive_;
};

} // namespace

void TMainTunecrate::ZipSelected(const std::string& zipName)
{
    const std::vector<TMidiFile*> records = SelectedRecords();
    if (records.empty())
        return;
    TZipDlg& dlg = Windows.Get<TZipDlg>([this] { return std::make_unique<TZipDlg>(this); });
    TLongWork work; // the main window takes no input until the run ends
    dlg.Label1->setText("Searching zipfiles to add...");
    dlg.Progress->setRange(0, 100);
    dlg.Progress->setValue(0);
    dlg.Running = true; // the desktop's close box cannot take it away
    dlg.show();
    dlg.raise();
    work.KeepGoing();
    struct TRunEnd {
        TZipDlg& dlg;
        ~TRunEnd()
        {
            dlg.Running = false;
            dlg.hide();
        }
    } end{dlg};

    // Reports are shown again in every run until the user says otherwise.
    SuppressZipErrors = false;
    TWindowZipHost host(*this, dlg, work, zipName);
    ZipRecords(zipName, records, LogOptions, host);
}

void TMainTunecrate::miZipBrowseClick()
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Save;
    r.owner = this;
    r.title = "Select Zip Archive...";
    r.overwritePrompt = false; // an existing archive is what is asked for
    if (ZipHistory.Count() > 0) {
        r.directory = FromPath(ExtractFilePath(ZipHistory[0]));
        r.fileName = FromPath(ExtractFileName(ZipHistory[0]));
    } else {
        r.directory = FromPath(ProgramPath);
    }
    r.filter = "Zip Archive|*.zip";
    const std::optional<QString> chosen = RunFileDialog(r);
    if (!chosen || chosen->isEmpty())
        return;
    std::string name = ToPath(*chosen);
    if (ExtractFileExt(name).empty())
        name += ".zip";
    if (ExtractFileExt(name) != ".zip") {
        MessageBox(this, "The extension of the file must be \"zip\".", "Invalid Entry...", MB_OK | MB_ICONSTOP);
        return;
    }
    AddToHistory(name, ZipHistory);
    ZipSelected(name);
}

void TMainTunecrate::miZipClick(int tag)
{
    if (tag >= 0 && tag < ZipHistory.Count())
        ZipSelected(ZipHistory[tag]);
}

} // namespace tcr
