// The custom selector's text entry: a text that the comments of the songs
// of a custom selector hold.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tcr {

class TCustomDlg : public QDialog {
    Q_OBJECT
public:
    enum TResult : int { mrOk = 1, mrCancel = 2 };

    explicit TCustomDlg(QWidget* parent = nullptr);

    // Shows the dialog with an empty text.
    TResult Execute();
    QString Text() const;

    QLabel* Label1 = nullptr; // "&Text:"
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // "OK"
    QPushButton* Button2 = nullptr; // "Cancel"
    QPushButton* Button3 = nullptr; // "&Help", without an action

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace tcr
