// The replace-file question of the copy and move commands: "This folder
// already contains a file called ..." with Yes, Yes to All, No and Cancel,
// or, about a single file, with Yes and No only.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tcr {

class TConfirmDlg : public QDialog {
    Q_OBJECT
public:
    // The answers, as the form numbers them. Closing the window by its close
    // box gives the ordinary Cancel result, which is none of the four.
    enum TAnswer : int {
        mrClosed = 2,
        mrYes = 100,      // replace this file
        mrYesToAll = 101, // replace this and every further file
        mrNo = 102,       // skip this file; about a single file: "&Yes"
        mrCancel = 103,   // stop; about a single file: "No"
    };

    explicit TConfirmDlg(QWidget* parent = nullptr);

    // Asks about FileName (as the system names it) and returns the answer.
    TAnswer Execute(const QString& fileName, bool singleFile);

    QString FileName;
    bool SingleFile = false;

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr; // the question
    QLabel* Label2 = nullptr; // "Would you like to replace the existing file?"
    QPushButton* BtnYes = nullptr;
    QPushButton* BtnAll = nullptr;
    QPushButton* BtnNo = nullptr;
    QPushButton* BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    // Escape presses the cancel button.
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;
};

} // namespace tcr
