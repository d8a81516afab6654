// The duplicates finder: groups the catalogue's records by file name, by
// file name and size, or by artist and title, and shows each group (the
// earliest record, then its duplicates, marked and selected) as the find
// result, ready for removal.
#pragma once

// moc cannot read the C++20 library headers that the catalogue pulls in.
#ifndef Q_MOC_RUN
#include "catalogue/Duplicates.h"
#endif

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tcr {

class TLongWork;

// What the finder needs of the main window.
struct TDupDlgHost {
    const TMidiFileList* Database = nullptr;
    // Replaces the find results (emptied before the search, filled after it).
    std::function<void(std::vector<TMidiFile*> found)> SetFindResults;
    // Shows the find results with the marked records selected.
    std::function<void()> ShowFindResults;
};

class TDupDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDupDlg(TDupDlgHost host, QWidget* parent = nullptr);

    // The modal results of the form's buttons.
    enum Result { mrOk = 1, mrCancel = 2, mrAbort = 3 };

    // Shows the finder modally; OK after a search, Cancel when it was
    // closed or the search stopped, Abort after Help.
    Result Execute();
    bool Searching() const { return work_ != nullptr; }

    QLabel* Label2 = nullptr;       // "&Base search on:"
    QComboBox* cbBase = nullptr;    // the criterion
    QPushButton* btnOk = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* Button1 = nullptr; // "Help"
    QProgressBar* Progress = nullptr;
    QLabel* Panel2 = nullptr;       // "Dups: n"

    // Called before each record that starts a comparison (for tests: to
    // press Cancel part of the way).
    std::function<void(int index)> OnVisit;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void btnOkClick();
    void ShowCount(int count);

    TDupDlgHost host_;
    TLongWork* work_ = nullptr; // while a search runs
};

} // namespace tcr
