// The MIDI options dialog: input and output device, the synthesizer type
// (remembered per output device), the automatic reset mode, the drum map
// applied to MIDI input on the drum channel (learnt from the keyboard), the
// metronome's notes, velocities and when it sounds, the drum and melody
// channels, the intro-scan time and automatic play of the next song.
//
// It edits the player's properties and the main window's MIDI fields; it
// opens no device itself: after OK the caller reopens the ports chosen in
// the two device boxes.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace tcr {

class TMidiPlayer;
class TStringList;

// The main window's fields that the dialog shows and writes on OK.
struct TMidiFields {
    int MelodyChannel = 3; // 0..15
    int IntroTime = 10;    // seconds
    bool AutoPlay = true;
    int MetroWhen = 1;     // 0 always, 1 when the drums are muted, 2 never
    int ResetMode = 0;     // 0..4
    int MidiInDev = 1;     // device number
    int MidiOutDev = -1;   // device number, -1 the mapper
};

// What the dialog needs from the rest of the program.
struct TMidiDlgHost {
    TMidiPlayer* Player = nullptr;
    const TStringList* MidiInDevices = nullptr;  // index = device number
    const TStringList* MidiOutDevices = nullptr; // index = device number + 1
    // The synthesizer type per output box index (the mapper and 15
    // devices); a type chosen in the dialog is stored here at once.
    std::array<int, 16>* SynthHistory = nullptr;
    // Called with a receiver of MIDI input (raw short messages, on the
    // user-interface thread) while the dialog shows, and with an empty
    // function when it closes.
    std::function<void(std::function<void(std::int32_t message)>)> FollowInput;
};

class TMidiDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMidiDlg(TMidiDlgHost host, QWidget* parent = nullptr);

    // The modal results, as the form's buttons return them.
    enum Result { mrOk = 1, mrCancel = 2 };

    // Shows the dialog modally with the fields; on OK writes them and the
    // player's properties. The chosen devices are then in MidiOutCombo and
    // MidiInCombo (see OutputIndex and InputIndex).
    Result Execute(TMidiFields& fields);
    int OutputIndex() const; // device number + 1
    int InputIndex() const;  // device number

    // MIDI input while the dialog shows: a Note On (any channel, any
    // velocity) fills the focused metronome note edit, or moves the drum
    // grid to the note's row (column 0) or maps the current row to it
    // (column 1).
    void PlayerInput(std::int32_t message);

    // The working copy of the player's drum map.
    std::array<std::uint8_t, 128> DrumMap{};
    void FillDrumGrid();

    TMidiDlgHost Host;
    TMidiFields Fields;

    QTabWidget* Tabs1 = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr;
    // Devices
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QComboBox *MidiInCombo = nullptr, *MidiOutCombo = nullptr;
    QGroupBox *rgType = nullptr, *rgResetMode = nullptr;
    QButtonGroup *TypeGroup = nullptr, *ResetGroup = nullptr;
    // DrumMap
    QTableWidget* DrumGrid = nullptr;
    QCheckBox* cbMapEnabled = nullptr;
    QPushButton* Button1 = nullptr; // "Clear Map"
    // Metronome
    QLabel *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr;
    QLineEdit *edNote1 = nullptr, *edVol1 = nullptr, *edNote2 = nullptr, *edVol2 = nullptr;
    QGroupBox* rgWhenMetro = nullptr;
    QButtonGroup* WhenGroup = nullptr;
    // Misc
    QLabel *Label3 = nullptr, *Label10 = nullptr, *Label11 = nullptr;
    QSpinBox *udDrumChannel = nullptr, *udMelodyChannel = nullptr, *udIntroTime = nullptr;
    QCheckBox* cbAutoplay = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void BuildDevices(QWidget* page);
    void BuildDrumMap(QWidget* page);
    void BuildMetronome(QWidget* page);
    void BuildMisc(QWidget* page);
    void FormShow();
    void FormClose();
    void OKBtnClick();
    void Button1Click();
    void MidiOutComboChange();
    void rgTypeClick(int type);
    void DrumGridCellChanged(int row, int column);
    bool filling_ = false;
};

} // namespace tcr
