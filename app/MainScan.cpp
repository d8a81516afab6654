// Songs into the catalogue: the Scan Directory command (and Scan on a folder
// of the Directories selector), which asks for a folder and the scan's
// options and runs the scan window; and the Properties command, whose dialog
// also lends its reading player to the drop handler. "Attempt Title" is the
// checkable menu item itself: its tick is read here when a scan or the
// properties take a title from a file.
#include "app/MainTunecrate.h"

#include "app/Browser.h"
#include "app/FileListModel.h"
#include "app/PlayerRules.h"
#include "dialogs/Prop.h"
#include "dialogs/Scan.h"
#include "dialogs/browse.h"
#include "platform/core/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QTreeView>

namespace tcr {

void TMainTunecrate::ConnectScanCommands()
{
    connect(miScan, &QAction::triggered, this, &TMainTunecrate::miScanClick);
    connect(miCustomScan, &QAction::triggered, this, &TMainTunecrate::miSelScanClick);
    for (QAction* a : FilePopup->actions())
        if (a->text() == "P&roperties")
            connect(a, &QAction::triggered, this, &TMainTunecrate::miPropertiesClick);
}

TScanDlg& TMainTunecrate::ScanDlg()
{
    return Windows.Get<TScanDlg>([this] {
        TScanHost host;
        host.Database = &Catalogue.Records();
        host.Commit = [this](std::vector<std::unique_ptr<TMidiFile>> made) {
            Catalogue.AddInFront(std::move(made));
            UpdateSelectorCaption(); // its count of all files
        };
        host.Artists = &Artists;
        host.Makers = &Makers;
        host.Directories = &Directories;
        host.UseTitle = [this] { return miTrkTitle->isChecked(); };
        host.ShowInFileList = [this](const std::vector<TMidiFile*>& records) {
            FindResults = records;
            SelCombo->setCurrentIndex(skFindResult);
            SelComboChange(nullptr);
        };
        host.EnableMainWindow = [this](bool on) { SetFormEnabled(on); };
        auto dlg = std::make_unique<TScanDlg>(std::move(host), this);
        TFolderScan& lists = dlg->Scan();
        links_.scanLists = TRecordLink(Catalogue, [&lists](const TRecordSet& freed) {
            for (std::vector<TMidiFile*>* list : {&lists.Added, &lists.Skipped, &lists.Corrupt, &lists.Missing})
                freed.EraseFrom(*list);
        });
        // The lists go with the window.
        connect(dlg.get(), &QObject::destroyed, this, [this] { links_.scanLists.Release(); });
        return dlg;
    });
}

TPropDlg& TMainTunecrate::PropDlg()
{
    return Windows.Get<TPropDlg>([this] {
        TPropHost host;
        host.RowCount = [this] { return static_cast<int>(Rows().size()); };
        host.RowRecord = [this](int row) { return FileModel->Record(row); };
        host.FocusedRow = [this] { return FileList->selectionModel()->currentIndex().row(); };
        host.UseTitle = [this] { return miTrkTitle->isChecked(); };
        host.ReadName = [this](const std::string& name) {
            return AliasedFileName(name, DriveAlias, DriveFrom, DriveTo);
        };
        return std::make_unique<TPropDlg>(std::move(host), this);
    });
}

TMidiPlayer& TMainTunecrate::MidiInfo()
{
    return *PropDlg().MidiInfo;
}

void TMainTunecrate::miScanClick()
{
    ScanDirectory(ScanPath);
}

void TMainTunecrate::miSelScanClick()
{
    const int row = SelList->currentRow();
    if (SelKind() == skDirectories && row >= 0 && row < selItems_.Count())
        ScanDirectory(selItems_[row] + "/");
}

void TMainTunecrate::ScanDirectory(const std::string& dir)
{
    TBrowseDlg& browse = Windows.Get<TBrowseDlg>([this] { return std::make_unique<TBrowseDlg>(this); });
    browse.setWindowTitle("Select Directory To Scan...");
    browse.ScanMode = true;
    browse.Directory = dir;
    if (browse.Execute() != TBrowseDlg::mrOk)
        return;
    ScanPath = browse.Directory;
    FindResults.clear();
    const bool overwrite = browse.cbOverwrite->isChecked();
    bool ended = true;
    try {
        ScanDlg().Execute(ScanPath, browse.cbSubs->isChecked(), browse.cbQuick->isChecked(), overwrite);
    } catch (const std::exception& e) {
        // A cancel shows nothing; a folder that cannot be entered, or what
        // the reader lets through, its message, on the scan window: that
        // stays on top and would hide a box of the main window.
        ShowException(e, &ScanDlg());
        ended = false;
    }
    if (ended && !FindResults.empty()) {
        RebuildSelectorLists();
        SelCombo->setCurrentIndex(skFindResult);
        SelComboChange(nullptr);
        return;
    }
    // The rows shown under the selector's choice take in what the scan added
    // or rewrote, also when it was cancelled or ended by an error, so the
    // list never lags behind the count in its caption. A find result stays
    // as it was.
    const TFolderScan& scan = ScanDlg().Scan();
    if (SelKind() != skFindResult && (!scan.Added.empty() || (overwrite && !scan.Skipped.empty()))) {
        FillFileList();
        UpdateStatus();
    }
}

void TMainTunecrate::miPropertiesClick()
{
    if (!FileModel->Record(FileList->selectionModel()->currentIndex().row()))
        return;
    PropDlg().Execute();
    FileList->viewport()->update(); // records may have changed
}

} // namespace tcr
