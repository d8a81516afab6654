/*
 * Builds a modal search form and reports what the user entered, without searching. A caller runs
 * Execute and, on mrOk, reads SearchText and Field, which take their values straight from the
 * widgets. These stay readable after closing, because closing only hides the dialog.
 */
#include "dialogs/Find.h"

#include "dialogs/Help.h"

#include <QComboBox>
#include <algorithm>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tcr {

TFindDlg::TFindDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("FindDlg");
    setWindowTitle("Find Files...");
    SetHelpContext(this, hcFind);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Label1 = new QLabel("&Enter the text to search for:", panel);
    edFind = new QLineEdit(panel);
    edFind->setObjectName("edFind");
    Label1->setBuddy(edFind);
    Label2 = new QLabel("&Choose Field to search in:", panel);
    cbField = new QComboBox(panel);
    cbField->setObjectName("cbField");
    // The order must match TField, since Field casts the index: "Title" is entry 4 and fTitle is
    // 4.
    for (const char* f : {"Any Field", "Filename", "Directory", "Artist", "Title", "Maker", "Comment"})
        cbField->addItem(QString::fromLatin1(f));
    Label2->setBuddy(cbField);
    auto* pv = new QVBoxLayout(panel);
    pv->addWidget(Label1);
    pv->addWidget(edFind);
    pv->addWidget(Label2);
    pv->addWidget(cbField);
    pv->addStretch();

    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    btnHelp = new QPushButton("&Help", this);
    btnHelp->setObjectName("btnHelp");
    // done ends the exec loop in Execute and becomes its return value.
    connect(Button1, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(hcFind); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(btnHelp);
    auto* all = new QVBoxLayout(this);
    all->addWidget(panel, 1);
    all->addLayout(buttons);
    resize(330, 170);

    // FormCreate
    cbField->setCurrentIndex(fAny);
}

TFindDlg::TResult TFindDlg::Execute()
{
    // Escape and the window's close button end exec with QDialog::Rejected, 0, which is neither
    // enumerator, so everything except mrOk becomes mrCancel.
    const int r = exec();
    return r == mrOk ? mrOk : mrCancel;
}

QString TFindDlg::SearchText() const
{
    return edFind->text();
}

TFindDlg::TField TFindDlg::Field() const
{
    // A combo box without a selection has index -1, which becomes 0, fAny.
    return TField(std::max(0, cbField->currentIndex()));
}

void TFindDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    edFind->setFocus();
    // Selecting the text left from the last search lets typing replace it.
    edFind->selectAll();
}

} // namespace tcr
