// The small progress window of the cross-match: a counter line, a bar and
// a Cancel button (the close box counts as Cancel). The run polls
// Cancelled.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tcr {

class TProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit TProgressDlg(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr; // the counter text
    QProgressBar* Progress = nullptr;
    QPushButton* BtnClose = nullptr; // "Cancel"
    bool Cancelled = false;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
};

} // namespace tcr
