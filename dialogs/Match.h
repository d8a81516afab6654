// List import and cross-match: the user describes the layout of a catalogue
// list (qualifier, delimiter, first row, the columns of file name, artist
// and title) while a preview shows its first rows; the run finds every
// record whose file name a line names, and in import mode gives it the
// line's artist and title. The dialog is not modal: the main window stays
// disabled from Execute until the dialog closes without a run or the run
// has ended.
#pragma once

// moc cannot read the C++20 library headers that the catalogue pulls in.
#ifndef Q_MOC_RUN
#include "catalogue/ListMatch.h"
#endif

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace tcr {

class TOneCharCombo;
class TProgressDlg;

// What the dialog needs of the main window.
struct TMatchDlgHost {
    const TMidiFileList* Database = nullptr;
    // Replaces the find results (emptied before the run, filled after it).
    std::function<void(std::vector<TMidiFile*> found)> SetFindResults;
    // Shows the find results.
    std::function<void()> ShowFindResults;
    std::function<void(bool enabled)> EnableMainWindow;
};

class TMatchDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMatchDlg(TMatchDlgHost host, QWidget* parent = nullptr);
    ~TMatchDlg() override;

    // Reads the list and shows the dialog (find mode: Find from List).
    void Execute(const std::string& fileName, bool findMode);
    // The preview of the current layout; enables OK when it is complete.
    void FillGrid();
    // The run; the number of records found.
    std::size_t Crossmatch();

    std::vector<std::string> Lines;
    TListLayout Layout;
    bool FindMode = false;

    QGroupBox* GroupBox1 = nullptr; // "File Format"
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    TOneCharCombo *Combo1 = nullptr, *Combo2 = nullptr; // qualifier, delimiter
    QSpinBox* udRow = nullptr;                          // first row
    QPushButton *BtnOK = nullptr, *BtnCancel = nullptr, *BtnHelp = nullptr;
    QGroupBox* GroupBox2 = nullptr; // "Assign Columns"
    QLabel *Label6 = nullptr, *Label4 = nullptr, *Label7 = nullptr;
    QSpinBox *udFile = nullptr, *udArtist = nullptr, *udTitle = nullptr;
    QToolButton *UpDown1Up = nullptr, *UpDown1Down = nullptr; // all three columns together
    QTableWidget* ColGrid = nullptr;
    TProgressDlg* ProgressDlg = nullptr;

    // Called before each line of the run (for tests: to press Cancel).
    std::function<void(int index)> OnLine;

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    void ReadLayout();
    void MoveColumns(int delta);
    void OKBtnClick();
    void EnableMain(bool enabled);

    TMatchDlgHost host_;
    bool running_ = false;
};

} // namespace tcr
