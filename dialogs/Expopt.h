// The export options dialog: which records and columns an export or a log
// line carries, and whether the text is a readable table or delimited
// fields. The export command and the log options command share one
// instance, each with its own caption and OK text.
#pragma once

// moc cannot read the C++20 library headers that the catalogue pulls in.
#ifndef Q_MOC_RUN
#include "catalogue/Export.h"
#endif

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tcr {

class TOneCharCombo;

class TExpDlg : public QDialog {
    Q_OBJECT
public:
    explicit TExpDlg(QWidget* parent = nullptr);

    // The modal results, as the form's buttons return them.
    enum Result { mrOk = 1, mrCancel = 2 };

    // How a command shows the dialog.
    struct Setup {
        QString Caption;   // "Set Export Options..." or "Set Logfile Options..."
        QString OkCaption; // "&Next" or "&OK"
        bool ScopeEnabled; // the "All Files" / "Files in FileList" choice
    };
    // Shows the dialog modally on a working copy of Options and copies it
    // back on OK. The note list is shared, so an edited note is taken over
    // also after Cancel.
    Result Execute(TExportOptions& options, const Setup& setup);

    // The working copy.
    TExportOptions Options;

    QPushButton *OkBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr;
    QGroupBox* GroupBox2 = nullptr; // "Include"
    QRadioButton *rbAll = nullptr, *rbFileList = nullptr;
    QCheckBox *cbComment = nullptr, *cbLength = nullptr, *cbType = nullptr, *cbFileSize = nullptr,
              *cbFiledate = nullptr, *cbScanDate = nullptr;
    QGroupBox* GroupBox1 = nullptr; // "File Format"
    QRadioButton* Radio1 = nullptr; // readable
    QCheckBox* cbIncNote = nullptr;
    QPlainTextEdit* Memo1 = nullptr; // the note
    QRadioButton* Radio2 = nullptr;  // delimited
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    TOneCharCombo *Combo1 = nullptr, *Combo2 = nullptr; // qualifier, separator
    QCheckBox* cbHeaders = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void FormShow();
    void FormClose();
    void Radio2Click();
};

} // namespace tcr
