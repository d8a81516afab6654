// The properties dialog: what the catalogue holds about a song (General)
// and what its file says (Details: copyright, format, resolution, a row per
// track). It reads the file each time it shows a record, with its own
// player that is never played, and completes a record whose length is not
// known or that a quick scan made. Prev and Next step through the main
// window's file list. The same reading player serves the drop handler.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace tcr {

class TMidiFile;
class TMidiPlayer;

// What the dialog needs from the main window.
struct TPropHost {
    // The rows of the file list: how many, the record of one, the focused one.
    std::function<int()> RowCount;
    std::function<TMidiFile*(int row)> RowRecord;
    std::function<int()> FocusedRow;
    // Whether "Attempt Title" is ticked.
    std::function<bool()> UseTitle;
    // The file to read for a record's full name (the drive alias); as it is
    // when empty.
    std::function<std::string(const std::string& fullName)> ReadName;
};

class TPropDlg : public QDialog {
    Q_OBJECT
public:
    enum TResult : int { mrOk = 1, mrCancel = 2 };

    explicit TPropDlg(TPropHost host = {}, QWidget* parent = nullptr);
    ~TPropDlg() override;

    // Shows the focused row's record, modally.
    TResult Execute();

    TPropHost Host;
    // The reading player: drum channel, metronome and current bar all 0.
    std::unique_ptr<TMidiPlayer> MidiInfo;
    int CurIndex = 0;
    std::string FullName; // the path that was read

    // Reads and shows the record of row CurIndex.
    void ShowInfo();

    QTabWidget* Page = nullptr;
    QWidget* General = nullptr;
    QWidget* Details = nullptr;
    QLabel* Image1 = nullptr;
    QLabel *LabPath = nullptr, *LabFile = nullptr;
    QLabel *LabArtist = nullptr, *LabTitle = nullptr, *LabComment = nullptr, *LabMaker = nullptr,
           *LabLength = nullptr, *LabType = nullptr, *LabSize = nullptr, *LabDate = nullptr,
           *LabScan = nullptr;
    QLabel *LabCopy = nullptr, *LabFormat = nullptr, *LabDiv = nullptr;
    QTableWidget* TrackGrid = nullptr;
    QPushButton* Button1 = nullptr; // "Close"
    QPushButton* Button2 = nullptr; // "&Help"
    QPushButton* btnPrev = nullptr;
    QPushButton* btnNext = nullptr;

    // "m:ss" of a length in seconds, "--:--" when it is not known.
    static QString LengthText(int seconds);
    // The date part of a DOS date-time in the short date format; "???" for
    // none or one that cannot be a date.
    static QString DateText(std::int32_t dosDate);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void SetColumnWidths();
    void ShowRecord(const TMidiFile& rec);
    void ClearDetails();
};

} // namespace tcr
