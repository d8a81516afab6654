/*
 * Asks for one line of text. The field is cleared when the dialog shows and not when it closes, so
 * the caller can read Text() after Execute returns. The text typed before a Cancel can be read as
 * well, so the result has to be looked at first.
 */
#include "dialogs/custom.h"

#include "controls/FormKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tcr {

TCustomDlg::TCustomDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("CustomDlg");
    setWindowTitle("Add Custom Selector...");

    Label1 = new QLabel("&Text:", this);
    Edit1 = Hinted(new QLineEdit(this), "Type the text you want to match midifile Comments to");
    Edit1->setObjectName("Edit1");
    Edit1->setMinimumWidth(240);
    Label1->setBuddy(Edit1);

    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    Button3 = new QPushButton("&Help", this);
    Button3->setObjectName("Button3");
    // The text is not checked: OK on an empty field gives mrOk too, and the caller has to expect
    // an empty Text().
    connect(Button1, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto* edit = new QHBoxLayout;
    edit->addWidget(Label1);
    edit->addWidget(Edit1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* all = new QVBoxLayout(this);
    all->addLayout(edit);
    all->addLayout(buttons);
    all->setSizeConstraint(QLayout::SetFixedSize);
}

TCustomDlg::TResult TCustomDlg::Execute()
{
    // Escape and the close box end with a result other than mrOk and so count as Cancel.
    return exec() == mrOk ? mrOk : mrCancel;
}

QString TCustomDlg::Text() const
{
    return Edit1->text();
}

void TCustomDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Edit1->clear();
    Edit1->setFocus();
}

} // namespace tcr
