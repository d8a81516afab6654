// The general options: the external sequencer (its program and whether the
// MIDI ports close when it starts) and the drive alias (a from and a to
// letter, whether the alias is used, and "Map Permanently", which rewrites
// the letter in the catalogue at once).
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tcr {

// The main window's fields the dialog edits.
struct TGeneralOptions {
    std::string SeqExe;
    bool SeqAuto = true;
    bool DriveAlias = false;
    int DriveFrom = 'c', DriveTo = 'c'; // character codes
};

// What the dialog needs of the main window.
struct TGeneralDlgHost {
    // Rewrites the first character of the selector entries and record
    // folders that begin with From, and repaints the file list.
    std::function<void(char from, char to)> MapPermanently;
};

class TGeneralDlg : public QDialog {
    Q_OBJECT
public:
    explicit TGeneralDlg(TGeneralDlgHost host, QWidget* parent = nullptr);

    enum Result { mrOk = 1, mrCancel = 2 };
    // Shows the dialog modally; OK writes the controls into Options.
    Result Execute(TGeneralOptions& options);

    QGroupBox* GroupBox1 = nullptr; // "&External Sequencer"
    QLineEdit* Edit1 = nullptr;     // the program
    QToolButton* SpeedButton1 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // ports off while it runs
    QGroupBox* GroupBox2 = nullptr; // "&Alias Drive"
    QComboBox *cbDrive1 = nullptr, *cbDrive2 = nullptr;
    QCheckBox* cbEnableMap = nullptr;
    QPushButton* Button3 = nullptr; // "Map Permanently"
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button4 = nullptr; // OK, Cancel, Help

    // The letter a drive box shows ('\0' when it shows none).
    static char DriveLetter(const QComboBox* box);

private:
    void SpeedButton1Click();
    void Button3Click();

    TGeneralDlgHost host_;
};

} // namespace tcr
