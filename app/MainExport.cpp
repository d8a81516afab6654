// The main window's commands that take the catalogue out and bring lists in:
// Database/Export... writes the whole catalogue or the file list's rows as a
// readable table or a delimited list, through a file that replaces the old
// one only when the export has succeeded; Options/Log Options... sets how
// the copy and zip commands write "midilog.txt"; Database/Import... and
// Find from List... hand a catalogue list to the list-import dialog; and
// Database/Find Duplicates... runs the duplicates finder. Each builds the
// dialog's host, runs it and applies the result; the formats, the list
// rules and the duplicates search live in catalogue/.
#include "app/Browser.h"
#include "app/MainTunecrate.h"

#include "dialogs/Expopt.h"
#include "dialogs/Match.h"
#include "dialogs/dlgDub.h"
#include "platform/core/DateTime.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/qt/QtFileDialogService.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QComboBox>
#include <QSaveFile>

namespace tcr {

namespace {

// The export file: every piece written is checked, and the file replaces
// the old one only at the commit.
class SaveFileSink final : public TBufferedSink {
public:
    explicit SaveFileSink(QSaveFile& file) : file_(file) {}
    ~SaveFileSink() override = default;

protected:
    bool WriteOut(std::string_view piece) override
    {
        return file_.write(piece.data(), static_cast<qint64>(piece.size())) == static_cast<qint64>(piece.size());
    }

private:
    QSaveFile& file_;
};

} // namespace

void TMainTunecrate::ConnectExportCommands()
{
    connect(miExport, &QAction::triggered, this, &TMainTunecrate::miExportClick);
    connect(miLogOptions, &QAction::triggered, this, &TMainTunecrate::LogOptions1Click);
    connect(miImport, &QAction::triggered, this, [this] { miImportClick(false); });
    connect(miFindFromList, &QAction::triggered, this, [this] { miImportClick(true); });
    connect(miFindDuplicates, &QAction::triggered, this, &TMainTunecrate::FindDuplicates1Click);
}

TExpDlg& TMainTunecrate::ExpDlg()
{
    return Windows.Get<TExpDlg>([this] { return std::make_unique<TExpDlg>(this); });
}

void TMainTunecrate::miExportClick()
{
    if (ExpDlg().Execute(ExpOptions, {"Set Export Options...", "&Next", true}) != TExpDlg::mrOk)
        return;

    FileDialogRequest r;
    r.kind = FileDialogRequest::Save;
    r.owner = this;
    r.title = "Export List...";
    r.overwritePrompt = true;
    r.defaultSuffix = "txt";
    r.filter = "Textfile|*.txt|Catalogs|*.cat|All Files|*.*";
    r.directory = FromPath(ExportPath);
    const std::optional<QString> chosen = RunFileDialog(r);
    if (!chosen)
        return;

    // Unbuffered: the sink gathers the lines, and each piece it hands on is
    // checked as it is written.
    QSaveFile file(*chosen);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        MessageBox(this, "Unable to open file to export.", "File Error...", MB_OK | MB_ICONSTOP);
        return;
    }
    ExportPath = ExtractFilePath(ToPath(*chosen));

    std::vector<const TMidiFile*> records;
    if (ExpOptions.IncAll) {
        records.reserve(Database.size());
        for (const auto& rec : Database)
            records.push_back(rec.get());
    } else {
        records.assign(Rows().begin(), Rows().end());
    }
    SaveFileSink sink(file);
    const bool written = ExportRecords(sink, records, ExpOptions, DateToStr(Date())) && sink.Flush();
    if (!written || !file.commit()) {
        file.cancelWriting();
        MessageBox(this, "A problem occured while writing to the output file.", "Export Error", MB_OK | MB_ICONSTOP);
    }
}

void TMainTunecrate::LogOptions1Click()
{
    ExpDlg().Execute(LogOptions, {"Set Logfile Options...", "&OK", false});
}

void TMainTunecrate::miImportClick(bool findMode)
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Open;
    r.owner = this;
    r.title = "Select file to import...";
    r.filter = "Textfiles|*.txt|Catalogs|*.cat|All Files|*.*";
    r.directory = FromPath(ImportPath);
    const std::optional<QString> chosen = RunFileDialog(r);
    if (!chosen)
        return;
    const std::string file = ToPath(*chosen);
    ImportPath = ExtractFilePath(file);
    TMatchDlg& dlg = Windows.Get<TMatchDlg>([this] {
        TMatchDlgHost host;
        host.Database = &Database;
        host.SetFindResults = [this](std::vector<TMidiFile*> found) { FindResults = std::move(found); };
        host.ShowFindResults = [this] {
            SelCombo->setCurrentIndex(skFindResult);
            SelComboChange(nullptr);
        };
        host.EnableMainWindow = [this](bool on) { SetFormEnabled(on); };
        return std::make_unique<TMatchDlg>(std::move(host), this);
    });
    dlg.Execute(file, findMode);
}

void TMainTunecrate::FindDuplicates1Click()
{
    TDupDlg& dlg = Windows.Get<TDupDlg>([this] {
        TDupDlgHost host;
        host.Database = &Database;
        host.SetFindResults = [this](std::vector<TMidiFile*> found) { FindResults = std::move(found); };
        // The finder as the sender makes the find result select the
        // marked records.
        host.ShowFindResults = [this] {
            SelCombo->setCurrentIndex(skFindResult);
            SelComboChange(DuplicatesDialog);
        };
        auto made = std::make_unique<TDupDlg>(std::move(host), this);
        DuplicatesDialog = made.get();
        return made;
    });
    dlg.Execute();
}

} // namespace tcr
