// The progress window of the copy and move commands: an animation, two
// lines of text, a progress bar and Cancel. The commands set the caption,
// the clip, the texts and the progress, and poll Cancelled.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tcr {

class TAnimatedSymbol;

class TCopyMoveDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCopyMoveDlg(QWidget* parent = nullptr);

    // Set by Cancel (and by Escape), cleared each time the window shows.
    bool Cancelled = false;
    // Called when Cancel is pressed (for the long-work scope's cancel).
    std::function<void()> OnCancel;

    TAnimatedSymbol* Anim = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* Button1 = nullptr; // "Cancel"

protected:
    void showEvent(QShowEvent* e) override;
    // Escape is Cancel; the window has no close box, the command closes it.
    void keyPressEvent(QKeyEvent* e) override;
    // While a run goes on (OnCancel set), a close asked for by the desktop
    // (a close box it draws all the same) is Cancel; the window stays until
    // the run ends.
    void closeEvent(QCloseEvent* e) override;
};

// The progress window of the zip command: an animation, a line or two of
// text and a progress bar. The main window stays disabled until it closes.
class TZipDlg : public QDialog {
    Q_OBJECT
public:
    explicit TZipDlg(QWidget* parent = nullptr);

    // Called with true when the window closes: the zip command disabled the
    // main window for its run.
    std::function<void(bool enabled)> EnableMainWindow;
    // Set by the zip command for its run.
    bool Running = false;

    TAnimatedSymbol* Anim = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* Progress = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    // Escape does nothing, nor does a close asked for by the desktop while
    // Running; the command closes the window.
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

} // namespace tcr
