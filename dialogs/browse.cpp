/*
 * Lets the user pick a folder from a tree, a typed path or a list of starting places, and hands it
 * back in Directory. Moving in the tree and calling SetFolder both end in folder_, which is
 * mirrored in Label3 and edPath. Each showing builds a new folder model and then goes to
 * Directory, and hiding destroys that model. done() copies folder_ back to Directory, so the
 * caller sets Directory and ScanMode before Execute and reads Directory after it.
 */
#include "dialogs/browse.h"

#include "controls/FormKit.h"
#include "dialogs/Help.h"
#include "dialogs/PathText.h"
#include "platform/core/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace tcr {

namespace {

// Brings a path to one form, so that paths can be compared as text: "/home/ann//midi/../" becomes
// "/home/ann". An empty text becomes the top folder.
QString Clean(const QString& folder)
{
    QString f = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    return f.isEmpty() ? QStringLiteral("/") : f;
}

} // namespace

QStringList TBrowseDlg::Places()
{
    QStringList places{QStringLiteral("/"), QDir::homePath()};
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        // Volumes on a device; not the system's own file systems.
        if (!v.isValid() || !v.isReady() || !v.device().startsWith("/dev/"))
            continue;
        const QString root = v.rootPath();
        // The volume mounted at "/" is already in the list, as is one mounted at the home folder,
        // so neither appears twice.
        if (!places.contains(root))
            places << root;
    }
    return places;
}

TBrowseDlg::TBrowseDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("BrowseDlg");
    SetHelpContext(this, hcChooseFolder);

    Label4 = new QLabel("Current Directory:", this);
    Label3 = new QLabel(this);
    Label3->setObjectName("Label3");
    Label3->setTextFormat(Qt::PlainText);
    Label3->setMinimumWidth(300);
    Label1 = new QLabel("&Directory:", this);
    edPath = Hinted(new QLineEdit(this), "Type or paste a folder here, or choose one below");
    edPath->setObjectName("edPath");
    Label1->setBuddy(edPath);

    lbDirectory = new QTreeView(this);
    lbDirectory->setObjectName("lbDirectory");
    lbDirectory->setHeaderHidden(true);
    lbDirectory->setMinimumSize(300, 220);
    // Both filters are needed: key presses reach the tree view itself, mouse presses and wheel
    // turns its viewport.
    lbDirectory->installEventFilter(this);
    lbDirectory->viewport()->installEventFilter(this);
    // actionTriggered comes from the user's handling of the scroll bar and not from setValue, so
    // the scrolling done by scrollTo does not end the following.
    connect(lbDirectory->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { follow_ = false; });

    Label2 = new QLabel("D&rive:", this);
    cbDrive = new QComboBox(this);
    cbDrive->setObjectName("cbDrive");
    cbDrive->addItems(Places());
    Label2->setBuddy(cbDrive);
    // activated fires only on a choice by the user, also when the same place is chosen again,
    // which leads back from a folder below it.
    connect(cbDrive, &QComboBox::activated, this, &TBrowseDlg::DriveChange);

    BtnOk = new QPushButton("OK", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton("Cancel", this);
    BtnCancel->setObjectName("BtnCancel");
    BtnHelp = new QPushButton("&Help", this);
    BtnHelp->setObjectName("BtnHelp");
    connect(BtnOk, &QPushButton::clicked, this, &TBrowseDlg::OkClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelp(hcChooseFolder); });

    cbSubs = Hinted(new QCheckBox("&Include Subdirectories", this),
                    "Check this option if you want to include any subdirectories in the selected directory");
    cbSubs->setChecked(true);
    cbQuick = Hinted(new QCheckBox("&Quick Scan", this),
                     "When Quick Scan is checked, no Length, Maker and Title info is retrieved from the files");
    cbOverwrite = Hinted(new QCheckBox("&Overwrite Existing Info", this),
                         "Check this to reread and overwrite all the information about the midifile "
                         "(Artist,Title,Maker,Length etc.) Any changes you made to the found files will be lost");

    auto* left = new QVBoxLayout;
    left->addWidget(Label4);
    left->addWidget(Label3);
    left->addSpacing(4);
    left->addWidget(Label1);
    left->addWidget(edPath);
    left->addWidget(lbDirectory, 1);
    left->addWidget(Label2);
    left->addWidget(cbDrive);
    left->addSpacing(4);
    left->addWidget(cbSubs);
    left->addWidget(cbQuick);
    left->addWidget(cbOverwrite);
    auto* right = new QVBoxLayout;
    right->addSpacing(Label4->sizeHint().height());
    right->addWidget(BtnOk);
    right->addWidget(BtnCancel);
    right->addWidget(BtnHelp);
    right->addStretch();
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(right);
    // The window keeps to the size its contents ask for, so it shrinks when showEvent hides the
    // scan options.
    all->setSizeConstraint(QLayout::SetFixedSize);

    // FormCreate
    ScanMode = false;
}

void TBrowseDlg::ReadFolders()
{
    // A model of its own for each showing: it reads the folders as they are
    // now, and none is kept while the window is hidden, where it would watch
    // every folder it read and read each again at every change in it.
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QStringLiteral("/"));
    lbDirectory->setModel(model_);
    // Only the name column stays. This has to follow setModel, since before it the tree has no
    // columns to hide.
    for (int c = 1; c < model_->columnCount(); ++c)
        lbDirectory->hideColumn(c);
    // The model reads folders as they are needed and sorts them a moment
    // later, which moves the rows: the chosen folder is kept in view until
    // the user moves about in the tree.
    auto follow = [this] {
        // Loading a folder can raise many of these signals in a row; scrollPending_ lets them
        // share one scroll.
        if (!follow_ || scrollPending_)
            return;
        scrollPending_ = true;
        // The scroll waits for the event loop, when the model has finished moving its rows.
        // follow_ is tested again there because the user may have taken over the tree in between.
        QTimer::singleShot(0, this, [this] {
            scrollPending_ = false;
            const QModelIndex current = lbDirectory->currentIndex();
            if (follow_ && current.isValid())
                lbDirectory->scrollTo(current, QAbstractItemView::PositionAtCenter);
        });
    };
    connect(model_, &QFileSystemModel::directoryLoaded, this, follow);
    connect(model_, &QAbstractItemModel::layoutChanged, this, follow);
    connect(model_, &QAbstractItemModel::rowsInserted, this, follow);
    // setModel gave the tree a new selection model, so this connection has to be made after it and
    // anew at each showing. An invalid index, as when the current row goes away, leaves folder_ at
    // the last real folder.
    connect(lbDirectory->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    folder_ = model_->filePath(current);
                    Label3->setText(folder_);
                    edPath->setText(folder_);
                }
            });
}

void TBrowseDlg::DropFolders()
{
    if (!model_)
        return;
    // setModel makes a new selection model but does not delete the old one, so the old one is
    // fetched first and deleted by hand once the view has let go of it. The folder model goes
    // last, when nothing uses it any more. folder_ stays, as the next showing may fall back on it.
    QItemSelectionModel* selection = lbDirectory->selectionModel();
    lbDirectory->setModel(nullptr);
    delete selection;
    delete model_;
    model_ = nullptr;
}

TBrowseDlg::TResult TBrowseDlg::Execute()
{
    // The close box and Escape can end the dialog with QDialog's own Rejected, which is 0;
    // everything but OK is turned into mrCancel.
    return exec() == mrOk ? mrOk : mrCancel;
}

bool TBrowseDlg::SetFolder(const QString& folder)
{
    const QString f = Clean(folder);
    // The test comes before any change, so a failed call leaves the folder, the texts and the tree
    // as they were.
    if (!QFileInfo(f).isDir())
        return false;
    folder_ = f;
    Label3->setText(f);
    edPath->setText(f);
    // While the window is hidden there is no model, and only folder_ and the texts change. The
    // next showing still goes to Directory first.
    const QModelIndex index = model_ ? model_->index(f) : QModelIndex();
    if (index.isValid()) {
        // A row can be seen only when all the folders above it are open.
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            lbDirectory->expand(up);
        lbDirectory->setCurrentIndex(index);
        lbDirectory->expand(index);
        lbDirectory->scrollTo(index);
        // The model may still be reading and sorting, so the tree follows this folder again even
        // if the user had scrolled away from the former one.
        follow_ = true;
    }
    return true;
}

bool TBrowseDlg::eventFilter(QObject* o, QEvent* e)
{
    // The user takes over the tree.
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        follow_ = false;
        break;
    default:
        break;
    }
    // The events are only watched and still reach the tree.
    return QDialog::eventFilter(o, e);
}

void TBrowseDlg::showEvent(QShowEvent* e)
{
    for (QCheckBox* c : {cbSubs, cbQuick, cbOverwrite})
        c->setVisible(ScanMode);
    QDialog::showEvent(e);
    if (!model_)
        ReadFolders();
    std::string dir = Directory;
    // An empty Directory becomes "/" and so opens the top folder without a warning. For other
    // folders SetFolder takes the added "/" off again.
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    if (!SetFolder(QFile::decodeName(QByteArray::fromStdString(dir)))) {
        MessageBox(this, "The directory you specified is inaccessible, the default will be used.",
                   "File Warning...", MB_OK | MB_ICONSTOP);
        // The folder of the last showing is tried before the home folder, which is the last
        // resort.
        if (folder_.isEmpty() || !SetFolder(folder_))
            SetFolder(QDir::homePath());
    }
    edPath->setFocus();
    edPath->selectAll();
}

void TBrowseDlg::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    // A minimised window keeps its model, and showEvent then finds model_ set and does not build a
    // second one.
    if (!e->spontaneous()) // not when the desktop only minimises it
        DropFolders();
}

// With the home folder "/home/ann", "~/midi" gives "/home/ann/midi", as mid(1) drops only the "~".
// With "/home/ann" shown, "songs" gives "/home/ann/songs" and ".." gives "/home". A text such as
// "~bob" is taken as an ordinary relative name.
QString TBrowseDlg::TypedFolder(const QString& typed) const
{
    QString f = typed;
    if (f == QLatin1String("~") || f.startsWith(QLatin1String("~/")))
        f = QDir::homePath() + f.mid(1);
    else if (!QDir::isAbsolutePath(f) && !folder_.isEmpty())
        f = folder_ + QLatin1Char('/') + f;
    return Clean(f);
}

void TBrowseDlg::OkClick()
{
    // A folder typed in the field counts when it is one; it may start with
    // "~" (the home folder) or lie below the folder shown.
    const QString typed = edPath->text().trimmed();
    if (!typed.isEmpty()) {
        const QString f = TypedFolder(typed);
        // An unchanged text needs no move. When SetFolder refuses the text, the dialog stays open
        // with the text selected, ready to be typed over.
        if (f != folder_ && !SetFolder(f)) {
            const std::string name = PathForMessage(QFile::encodeName(f).toStdString());
            MessageBox(this,
                       QFileInfo::exists(f) ? name + " is not a folder." : "The folder " + name + " does not exist.",
                       "File Warning...", MB_OK | MB_ICONSTOP);
            edPath->setFocus();
            edPath->selectAll();
            return;
        }
    }
    done(mrOk);
}

void TBrowseDlg::DriveChange(int index)
{
    if (index >= 0)
        SetFolder(cbDrive->itemText(index));
}

// Directory is written before the base class ends exec, so the caller finds it there when Execute
// returns. encodeName is the counterpart of decodeName in showEvent and gives the name in the
// system's bytes. If no folder could be entered, Directory keeps its old value.
void TBrowseDlg::done(int result)
{
    // FormClose: after OK and after Cancel alike.
    if (!folder_.isEmpty())
        Directory = QFile::encodeName(folder_).toStdString();
    QDialog::done(result);
}

} // namespace tcr
