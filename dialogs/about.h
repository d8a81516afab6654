// The about box, which is also the start-up splash: the program's logo,
// name, rights notice, build line and terms, with either the "Continue"
// button or (during start-up) a progress bar in the same place.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QPixmap>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tcr {

// What the about box needs from the rest of the program.
struct TAboutHost {
    // Called with false when the box shows and true when it closes: the box
    // keeps the main window disabled while it is up. May stay empty (the
    // splash is up before the main window exists).
    std::function<void(bool enabled)> EnableMainWindow;
    // The date of the program file, shown in the build line.
    QDateTime BuildDate;
};

class TAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAboutDlg(TAboutHost host = {}, QWidget* parent = nullptr);

    TAboutHost Host;

    QProgressBar* Progress = nullptr;
    QPushButton* Button1 = nullptr; // "Continue"
    QLabel* Label1 = nullptr;       // rights notice
    QLabel* Label2 = nullptr;       // program name
    QLabel* Label3 = nullptr;       // its shadow
    QLabel* labFileDate = nullptr;  // build line
    QPlainTextEdit* Memo1 = nullptr;
    QPixmap Logo;

    // The build line for a date: "Build: ddmmyy hhnnss ".
    static QString BuildLine(const QDateTime& date);

    // Splash look (progress bar, no button) or the normal about look.
    void SetSplashMode(bool splash);
    bool SplashMode() const;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    // Escape closes the about box, but not the splash.
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace tcr
