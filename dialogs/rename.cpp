/*
 * Asks for a new name for one catalogue entry and renames the file on disk, keeping the entry in
 * step. Execute lends the entry to the form for one modal run; showEvent fills the prompt and the
 * edit box from it, and Button1Click checks the typed text, renames the file and then updates the
 * entry. Both buttons end in reject(), so success travels back through renamed_ and not through
 * the dialog's result code.
 */
#include "dialogs/rename.h"

#include "catalogue/MidiFile.h"
#include "catalogue/RenameRule.h"
#include "dialogs/PathText.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"

#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tcr {

TRenameDlg::TRenameDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("RenameDlg");
    setWindowTitle("Rename Midifile...");

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Label1 = new QLabel(panel);
    Label1->setObjectName("Label1");
    Label1->setTextFormat(Qt::PlainText); // a file name is never markup
    edRename = new QLineEdit(panel);
    edRename->setObjectName("edRename");
    edRename->setMinimumWidth(320);
    Label1->setBuddy(edRename);
    auto* pv = new QVBoxLayout(panel);
    pv->addWidget(Label1);
    pv->addWidget(edRename);

    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    connect(Button1, &QPushButton::clicked, this, &TRenameDlg::Button1Click);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(CancelBtn);
    auto* all = new QVBoxLayout(this);
    all->addWidget(panel);
    all->addLayout(buttons);
    // The window takes its size from its contents, so an unshortened path in Label1 would widen
    // it.
    all->setSizeConstraint(QLayout::SetFixedSize);
}

bool TRenameDlg::Execute(TMidiFile& entry)
{
    Entry = &entry;
    renamed_ = false;
    exec();
    // The entry is only borrowed; clearing the pointer makes showEvent and Button1Click do nothing
    // outside a run.
    Entry = nullptr;
    return renamed_;
}

void TRenameDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!Entry)
        return;
    // The path gets what the fixed words leave: with a box 320 wide and words taking 70, 250
    // remain.
    const int room = edRename->width() - QFontMetrics(font()).horizontalAdvance("Rename  to:");
    PathText = FitPathToWidth(Entry->Path + "/" + Entry->Name, font(), room, true);
    Label1->setText("Rename " + PathText + " to:");
    edRename->setText(QFile::decodeName(QByteArray::fromStdString(Entry->Name)));
    edRename->setFocus();
    edRename->selectAll();
}

void TRenameDlg::Button1Click()
{
    if (!Entry)
        return;
    const TRenameCheck check = CheckRename(QFile::encodeName(edRename->text()).toStdString(), Entry->Name);
    // The checked name goes back into the box before the switch, so after a refusal the user goes
    // on editing that text.
    edRename->setText(QFile::decodeName(QByteArray::fromStdString(check.NewName)));
    switch (check.Error) {
    case TRenameError::Characters:
        MessageBox(this, RenameCharactersText, "Rename", MB_OK | MB_ICONSTOP);
        return; // the dialog stays open
    case TRenameError::Extension:
        MessageBox(this, RenameExtensionText, "Rename", MB_OK | MB_ICONSTOP);
        return;
    case TRenameError::Blank:
        MessageBox(this, RenameBlankText, "Rename", MB_OK | MB_ICONSTOP);
        return;
    case TRenameError::None:
        break;
    }
    const std::string& newName = check.NewName;
    // An unchanged name touches no file, and Execute then returns false.
    if (newName != Entry->Name) {
        if (RenameNoReplace(Entry->Path + "/" + Entry->Name, Entry->Path + "/" + newName)) {
            // Name changes only after the disk rename succeeded, so a failure leaves the entry on
            // its old name.
            Entry->Name = newName;
            renamed_ = true;
        } else {
            MessageBox(this,
                       "The file " + PathForMessage(Entry->Name) + " could not be renamed to " +
                           PathForMessage(newName) + ".",
                       "File Error...", MB_OK | MB_ICONSTOP);
        }
    }
    // Reached after a failed rename too; only a refused name keeps the dialog open.
    reject();
}

} // namespace tcr
