// The find dialog: the text to search for and the field to search in. The
// search itself belongs to the find command.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tcr {

class TFindDlg : public QDialog {
    Q_OBJECT
public:
    enum TResult : int { mrOk = 1, mrCancel = 2 };
    // The fields of cbField, by index.
    enum TField : int { fAny, fFilename, fDirectory, fArtist, fTitle, fMaker, fComment };

    explicit TFindDlg(QWidget* parent = nullptr);

    // Shows the dialog; the last search text and field are kept.
    TResult Execute();
    QString SearchText() const;
    TField Field() const;

    QLabel* Label1 = nullptr; // "&Enter the text to search for:"
    QLineEdit* edFind = nullptr;
    QLabel* Label2 = nullptr; // "&Choose Field to search in:"
    QComboBox* cbField = nullptr;
    QPushButton* Button1 = nullptr; // "OK"
    QPushButton* CancelBtn = nullptr;
    QPushButton* btnHelp = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace tcr
