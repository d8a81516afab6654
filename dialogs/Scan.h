// The folder scan's window: it runs the walk (catalogue/FolderScan.h) over a
// folder, shows the folder and file being looked at and the counts of added,
// skipped and corrupt songs with its animation, asks about the songs that
// are gone, and afterwards shows any of its lists in the main window's file
// list. It stays on top and open after the walk, with the main window
// disabled, until it is closed.
#pragma once

// moc cannot read the C++20 library headers that the catalogue pulls in.
#ifndef Q_MOC_RUN
#include "catalogue/FolderScan.h"
#endif

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;

namespace tcr {

class TAnimatedSymbol;
class TMyStringList;
class TLongWork;

// What the scan needs from the main window.
struct TScanHost {
    // The catalogue, read by the walk; new records go in front through Commit.
    const TMidiFileList* Database = nullptr;
    TScanCommit Commit;
    // The selector lists that the added records extend.
    TMyStringList* Artists = nullptr;
    TMyStringList* Makers = nullptr;
    TMyStringList* Directories = nullptr;
    // Whether "Attempt Title" is ticked.
    std::function<bool()> UseTitle;
    // Shows these records as the find result in the file list.
    std::function<void(const std::vector<TMidiFile*>& records)> ShowInFileList;
    // Called with false when a scan starts and with true when the window
    // closes: the main window stays disabled in between.
    std::function<void(bool enabled)> EnableMainWindow;
    // Worker threads that read ahead; 0 reads on the user-interface thread
    // alone, -1 takes what the machine has.
    int ReadAheadThreads = -1;
};

class TScanDlg : public QDialog {
    Q_OBJECT
public:
    explicit TScanDlg(TScanHost host, QWidget* parent = nullptr);
    ~TScanDlg() override;

    // Scans Dir. Returns when the walk has ended, with the window still open
    // on its results. Raises EAbort when the user cancelled, and lets the
    // walk's errors through (a sub-folder that cannot be entered, what the
    // reader lets through) after the window has shown its end; a folder to
    // scan that cannot be entered ends it normally after its message.
    void Execute(const std::string& dir, bool subdirs, bool quick, bool overwrite);

    TScanHost Host;

    // The walk and its lists (Added, Skipped, Corrupt, Missing), kept until
    // the next scan.
    TFolderScan& Scan() { return *scan_; }
    bool Aborted = false;
    bool Subdirs = true, Quick = false, Overwrite = false;

    QFrame* Panel1 = nullptr;
    TAnimatedSymbol* Anim = nullptr;
    QLabel *Label1 = nullptr, *EPath = nullptr;  // "Current Directory:"
    QLabel *Label2 = nullptr, *EFile = nullptr;  // "Current Midifile:"
    QLabel *Label6 = nullptr, *EAdd = nullptr;   // "Midifiles Added:"
    QLabel *Label4 = nullptr, *EDup = nullptr;   // "Midifiles Skipped:" / "Midifiles Overwritten:"
    QLabel *Label5 = nullptr, *EFault = nullptr; // "Corrupt Midifiles:"
    QPushButton* BtnClose = nullptr;             // "Cancel" during the walk, else "Close"
    QPushButton* btnHelp = nullptr;
    QLabel* Label3 = nullptr;       // "Show in FileList:"
    QPushButton* Button1 = nullptr; // "&Added"
    QPushButton* Button2 = nullptr; // "&Skipped" / "&Overwritten"
    QPushButton* Button3 = nullptr; // "&Corrupt"

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    // Escape and the window's close press BtnClose.
    void reject() override;

private:
    class Progress;
    friend class Progress;

    void BtnCloseClick();
    void ShowList(const std::vector<TMidiFile*>& list);
    void ShowCounts();
    void Finish();
    TSongReaderFactory Workers() const;

    std::unique_ptr<TFolderScan> scan_;
    std::unique_ptr<TMidiFileList> ownDatabase_; // when the host gives none
};

} // namespace tcr
