/*
 * Edits export options on a working copy. Execute copies the caller's options into Options and
 * opens the dialog; showing it runs FormShow, which writes Options to the controls, and done runs
 * FormClose, which reads the controls back, whatever the result. The caller's struct is assigned
 * only on mrOk, but its note list is shared with the copy. Radio2Click keeps the controls of the
 * format that is not chosen disabled; their values are stored all the same.
 */
#include "dialogs/Expopt.h"

#include "controls/FormKit.h"
#include "dialogs/Help.h"
#include "dialogs/OneCharCombo.h"
#include "platform/qt/QtCp1252.h"

#include <algorithm>

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tcr {

// The two radio buttons of a pair exclude each other because they share a group box as parent. The
// toggled handlers are connected near the end, when the controls that Radio2Click touches exist.
TExpDlg::TExpDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("ExpDlg");
    setWindowTitle("Export Options");

    GroupBox2 = new QGroupBox("Include", this);
    GroupBox2->setObjectName("GroupBox2");
    rbAll = Hinted(new QRadioButton("&All Files", GroupBox2), "When checked, all files in the database will be exported");
    rbFileList = Hinted(new QRadioButton("&Files in FileList", GroupBox2),
                        "When checked, only the files currently in the FileList are exported");
    cbComment = Hinted(new QCheckBox("&Comment", GroupBox2), "Include comments in the file");
    cbLength = Hinted(new QCheckBox("&Length", GroupBox2), "Include the length of the song in the file");
    cbType = new QCheckBox("&Type", GroupBox2);
    cbFileSize = new QCheckBox("Filesi&ze", GroupBox2);
    cbFiledate = Hinted(new QCheckBox("F&iledate", GroupBox2), "Include the filedate of the midifiles");
    cbScanDate = Hinted(new QCheckBox("&Scandate", GroupBox2), "Include the date the midifile was added");
    {
        auto* g = new QGridLayout(GroupBox2);
        g->addWidget(rbAll, 0, 0, 1, 2);
        g->addWidget(rbFileList, 1, 0, 1, 2);
        g->setRowMinimumHeight(2, 6);
        g->addWidget(cbComment, 3, 0);
        g->addWidget(cbLength, 3, 1);
        g->addWidget(cbType, 4, 0);
        g->addWidget(cbFileSize, 4, 1);
        g->addWidget(cbFiledate, 5, 0);
        g->addWidget(cbScanDate, 5, 1);
        g->setRowStretch(6, 1);
    }

    GroupBox1 = new QGroupBox("File Format", this);
    GroupBox1->setObjectName("GroupBox1");
    Radio1 = Hinted(new QRadioButton("&Readable Format", GroupBox1),
                    "Store information in a readable fashion (use when the file is to be red by persons)");
    cbIncNote = Hinted(new QCheckBox("Include &Note:", GroupBox1), "Check if you wish to include a note with the listing");
    Memo1 = Hinted(new QPlainTextEdit(GroupBox1), "Specify what text to include when Include Note is checked");
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFixedHeight(78);
    Radio2 = Hinted(new QRadioButton("&Delimited Format:", GroupBox1),
                    "Store information in an interchangable format (use when the file is to be red by applications)");
    Label1 = new QLabel("&Qualifier:", GroupBox1);
    Combo1 = new TOneCharCombo({"\"", "'", "{none}"}, GroupBox1);
    Label2 = new QLabel("S&eparator:", GroupBox1);
    Combo2 = Hinted(new TOneCharCombo({"{tab}", ",", ";", "@"}, GroupBox1),
                    "The delimiter is used to separate each datafield");
    // A label's Alt key moves the focus to its buddy, so Alt+Q reaches the qualifier and Alt+E the
    // separator.
    Label1->setBuddy(Combo1);
    Label2->setBuddy(Combo2);
    cbHeaders = Hinted(new QCheckBox("&Use Headers", GroupBox1),
                       "When checked, a header is included in the file which describes the datafields");
    {
        auto* v = new QVBoxLayout(GroupBox1);
        v->addWidget(Radio1);
        auto* note = new QVBoxLayout;
        note->setContentsMargins(18, 0, 0, 0);
        note->addWidget(cbIncNote);
        note->addWidget(Memo1);
        v->addLayout(note);
        v->addWidget(Radio2);
        auto* g = new QGridLayout;
        g->setContentsMargins(18, 0, 0, 0);
        g->addWidget(Label1, 0, 0);
        g->addWidget(Combo1, 0, 1);
        g->addWidget(Label2, 0, 2);
        g->addWidget(Combo2, 0, 3);
        g->addWidget(cbHeaders, 1, 0, 1, 4);
        g->setColumnStretch(4, 1);
        v->addLayout(g);
    }
    // Six characters is the length of "{none}", the longest entry of the two lists.
    for (TOneCharCombo* c : {Combo1, Combo2})
        c->setMinimumContentsLength(6);
    Combo1->setObjectName("Combo1");
    Combo2->setObjectName("Combo2");

    OkBtn = new QPushButton("&Next", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton("&Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    HelpBtn = new QPushButton("Help", this);
    HelpBtn->setObjectName("HelpBtn");
    connect(OkBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(HelpBtn, &QPushButton::clicked, this, [] { ShowHelp(hcExportOptions); });
    // HelpContextOf climbs from the focused control through its parents, so this one number serves
    // F1 for the controls in the dialog that carry none of their own.
    SetHelpContext(this, hcExportOptions);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout(this);
    top->addWidget(GroupBox2);
    top->addWidget(GroupBox1, 1);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);

    for (QRadioButton* r : {Radio1, Radio2})
        connect(r, &QRadioButton::toggled, this, [this] { Radio2Click(); });
    // Any change of the text ticks "Include Note", also one made by code, so code that fills the
    // memo has to block the signal.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { cbIncNote->setChecked(true); });
    // Set after the connections: its toggled signal runs Radio2Click, and the delimited controls
    // start disabled.
    Radio1->setChecked(true);
}

TExpDlg::Result TExpDlg::Execute(TExportOptions& options, const Setup& setup)
{
    setWindowTitle(setup.Caption);
    OkBtn->setText(setup.OkCaption);
    // A disabled pair is still filled and read back, so IncAll returns as it was given.
    rbAll->setEnabled(setup.ScopeEnabled);
    rbFileList->setEnabled(setup.ScopeEnabled);
    // Has to come before exec, because showEvent fills the controls from Options.
    Options = options;
    // Escape and the close box end a QDialog with 0, which is neither of the two results;
    // everything but mrOk counts as Cancel.
    const Result r = exec() == mrOk ? mrOk : mrCancel;
    if (r == mrOk)
        options = Options;
    return r;
}

void TExpDlg::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
}

// The buttons, Escape and the close box all end here. The controls are read first, so Options is
// complete when exec returns to Execute.
void TExpDlg::done(int r)
{
    FormClose();
    QDialog::done(r);
}

void TExpDlg::FormShow()
{
    const TExportOptions& o = Options;
    // Both buttons of a pair are set because Qt does not let the checked button of an exclusive
    // pair be unchecked directly. With IncAll false and rbAll checked, this line changes nothing
    // and the next one moves the check to rbFileList.
    rbAll->setChecked(o.IncAll);
    rbFileList->setChecked(!o.IncAll);
    cbComment->setChecked(o.Comments);
    cbLength->setChecked(o.Lengths);
    cbType->setChecked(o.Type);
    cbFileSize->setChecked(o.Filesize);
    cbFiledate->setChecked(o.Filedate);
    cbScanDate->setChecked(o.Scandate);
    cbIncNote->setChecked(o.IncNote);
    Radio1->setChecked(o.Readable);
    Radio2->setChecked(!o.Readable);
    // The toggled signal comes only when a state changes; the direct call sets the enabled states
    // also when the format is the same as at the last show.
    Radio2Click();
    // Just the first character counts: a stored ";," is shown as ";". An empty qualifier is passed
    // on as empty, while an empty delimiter becomes a tab below.
    Combo1->ShowToken(Cp1252ToQString(o.Qualifier.substr(0, 1)));
    const std::string delim = o.Delimiter.empty() ? std::string("\t") : o.Delimiter.substr(0, 1);
    Combo2->ShowToken(Cp1252ToQString(delim));
    cbHeaders->setChecked(o.Headers);
    // Filling the memo is no edit of the note: it leaves "Include Note" as
    // the options say.
    const QSignalBlocker block(Memo1);
    QStringList lines;
    // Without a note list the memo is simply empty.
    if (o.Note)
        for (int i = 0; i < o.Note->Count(); ++i)
            lines << Cp1252ToQString((*o.Note)[i]);
    Memo1->setPlainText(lines.join('\n'));
}

void TExpDlg::FormClose()
{
    // Runs after Cancel too. The plain values then stay in the working copy, which the next
    // Execute overwrites.
    TExportOptions& o = Options;
    o.IncAll = rbAll->isChecked();
    o.Comments = cbComment->isChecked();
    o.Lengths = cbLength->isChecked();
    o.Type = cbType->isChecked();
    o.Filesize = cbFileSize->isChecked();
    o.Filedate = cbFiledate->isChecked();
    o.Scandate = cbScanDate->isChecked();
    o.IncNote = cbIncNote->isChecked();
    o.Readable = Radio1->isChecked();
    o.Qualifier = QStringToCp1252(TOneCharCombo::Token(Combo1->currentText()));
    o.Delimiter = QStringToCp1252(TOneCharCombo::Token(Combo2->currentText()));
    // A delimiter is never left empty, since the fields would run together; the qualifier may be
    // empty.
    if (o.Delimiter.empty())
        o.Delimiter.assign(1, '\t');
    o.Headers = cbHeaders->isChecked();
    // Trailing blank lines go, never the first line; an empty memo has no
    // lines at all.
    const QString text = Memo1->toPlainText();
    QStringList lines;
    if (!text.isEmpty())
        lines = text.split('\n');
    // A line is blank when it is empty or holds only characters up to the space (32), tabs
    // included. "Hello", "", "  " is cut to "Hello"; blank lines between text lines stay.
    auto blank = [](const QString& l) {
        return std::all_of(l.begin(), l.end(), [](QChar c) { return c.unicode() <= 32; });
    };
    while (lines.size() > 1 && blank(lines.back()))
        lines.removeLast();
    // A missing list is made here and reaches the caller only with mrOk. An existing one is
    // cleared and refilled in place, so its other holders see the new text at once.
    if (!o.Note)
        o.Note = std::make_shared<TStringList>();
    o.Note->Clear();
    for (const QString& l : lines)
        o.Note->Add(QStringToCp1252(l));
}

void TExpDlg::Radio2Click()
{
    const bool delimited = Radio2->isChecked();
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(Combo1), static_cast<QWidget*>(Combo2), static_cast<QWidget*>(Label1),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(cbHeaders)})
        w->setEnabled(delimited);
    cbIncNote->setEnabled(!delimited);
    Memo1->setEnabled(!delimited);
}

} // namespace tcr
