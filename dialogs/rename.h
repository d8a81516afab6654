// The rename dialog: a new name for one catalogued file, in its own folder.
// The extension stays, names that file names may not hold are refused, and
// a name already taken in the folder fails without touching either file.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tcr {

class TMidiFile;

class TRenameDlg : public QDialog {
    Q_OBJECT
public:
    explicit TRenameDlg(QWidget* parent = nullptr);

    // Shows the dialog for Entry. True when the file was renamed (Entry's
    // Name is then the new name); the form's own result is always Cancel.
    bool Execute(TMidiFile& entry);

    TMidiFile* Entry = nullptr;
    QString PathText; // the shortened path in the prompt

    QLabel* Label1 = nullptr; // "Rename <path> to:"
    QLineEdit* edRename = nullptr;
    QPushButton* Button1 = nullptr;   // "OK"
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Button1Click();
    bool renamed_ = false;
};

} // namespace tcr
