// The folder chooser: a folder tree with a field above it where a folder
// can be typed or pasted, a box of the places to start from (the top
// folder, the home folder, the mounted volumes) and, for the folder scan,
// its three options. The check boxes keep their state from one use to the
// next.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace tcr {

class TBrowseDlg : public QDialog {
    Q_OBJECT
public:
    enum TResult : int { mrOk = 1, mrCancel = 2 };

    explicit TBrowseDlg(QWidget* parent = nullptr);

    // Shows the dialog at Directory (the caller sets the caption and
    // ScanMode first); afterwards Directory holds the folder chosen, also
    // after Cancel.
    TResult Execute();

    // The folder going in and coming out, as the system names it, without a
    // trailing "/" (the top folder is "/").
    std::string Directory;
    // Shows the scan options.
    bool ScanMode = false;

    // The places of the drive box: the top folder, the home folder and the
    // mounted volumes.
    static QStringList Places();

    QLabel* Label4 = nullptr; // "Current Directory:"
    QLabel* Label3 = nullptr; // the folder chosen in the tree
    QLabel* Label1 = nullptr; // "&Directory:"
    QLineEdit* edPath = nullptr; // a folder typed or pasted
    QTreeView* lbDirectory = nullptr;
    QLabel* Label2 = nullptr; // "D&rive:"
    QComboBox* cbDrive = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;
    QCheckBox* cbSubs = nullptr;
    QCheckBox* cbQuick = nullptr;
    QCheckBox* cbOverwrite = nullptr;

    // The folder shown in the tree.
    QString Folder() const { return folder_; }
    // Goes to a folder; False (nothing changes) when it is not one.
    bool SetFolder(const QString& folder);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void done(int result) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void OkClick();
    // The folder a text of the path field names.
    QString TypedFolder(const QString& typed) const;
    void DriveChange(int index);
    // The folder tree's model, made anew at each showing and dropped when
    // the window hides.
    void ReadFolders();
    void DropFolders();

    QFileSystemModel* model_ = nullptr;
    QString folder_;
    // Keeps the chosen folder in view while the tree loads, until the user
    // clicks, scrolls or types in it.
    bool follow_ = false;
    bool scrollPending_ = false;
};

} // namespace tcr
