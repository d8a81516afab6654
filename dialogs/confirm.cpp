/*
 * Asks whether an existing file may be replaced. Execute stores the file name and the single-file
 * flag, and showEvent then words the question and labels the buttons to suit. Each button passes
 * its own number to done(), which comes back as the answer. About a single file the buttons for No
 * and Cancel read "&Yes" and "No" but still return 102 and 103, so the caller must read the answer
 * together with singleFile.
 */
#include "dialogs/confirm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tcr {

TConfirmDlg::TConfirmDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("ConfirmDlg");
    setWindowTitle("Confirm...");

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setFixedSize(32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(32, 32));
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setTextFormat(Qt::PlainText); // a file name is never markup
    Label1->setMinimumWidth(300);
    Label2 = new QLabel("Would you like to replace the existing file?", this);
    Label2->setObjectName("Label2");

    auto button = [this](const char* name, const char* text, int result) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    BtnYes = button("BtnYes", "&Yes", mrYes);
    BtnAll = button("BtnAll", "Yes to &All", mrYesToAll);
    BtnNo = button("BtnNo", "&No", mrNo);
    BtnCancel = button("BtnCancel", "Cancel", mrCancel);

    auto* text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addWidget(Label2);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {BtnYes, BtnAll, BtnNo, BtnCancel})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addSpacing(6);
    all->addLayout(buttons);
    all->setSizeConstraint(QLayout::SetFixedSize);
}

TConfirmDlg::TAnswer TConfirmDlg::Execute(const QString& fileName, bool singleFile)
{
    FileName = fileName;
    SingleFile = singleFile;
    // The cast finds a listed value because the buttons pass a TAnswer to done() and closing the
    // window goes through reject().
    return TAnswer(exec());
}

void TConfirmDlg::showEvent(QShowEvent* e)
{
    // As arg() is called once only, a "%1" within the file name stays as it is.
    Label1->setText(QStringLiteral("This folder already contains a file called '%1'.").arg(FileName));
    BtnYes->setVisible(!SingleFile);
    BtnAll->setVisible(!SingleFile);
    // About a single file the answers are "&Yes" (replace, 102) and "No"
    // (leave it, 103).
    BtnNo->setText(SingleFile ? "&Yes" : "&No");
    BtnCancel->setText(SingleFile ? "No" : "Cancel");
    // About a single file BtnNo carries "&Yes", so Enter means replace in both forms.
    QPushButton* def = SingleFile ? BtnNo : BtnYes;
    for (QPushButton* b : {BtnYes, BtnAll, BtnNo, BtnCancel})
        b->setDefault(b == def);
    QDialog::showEvent(e);
    // A focused push button of a dialog takes Enter for itself, so the focus has to be on the
    // default button too.
    def->setFocus();
}

void TConfirmDlg::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // The base class would call reject() and answer mrClosed; the click gives mrCancel
        // instead.
        BtnCancel->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The base class would end with 0, which is not a TAnswer.
void TConfirmDlg::reject()
{
    done(mrClosed);
}

} // namespace tcr
