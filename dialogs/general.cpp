/*
 * Edits the external sequencer and the drive alias in a modal dialog. The constructor builds the
 * controls once; Execute loads them from the caller's options, runs the dialog and copies them
 * back only on OK. Both drive boxes follow the same rules: the validator limits what can be typed,
 * Letter turns a stored code into text, and DriveLetter turns the text back into a character, with
 * '\0' for no usable letter. The permanent mapping bypasses the options and goes straight to the
 * host.
 */
#include "dialogs/general.h"

#include "dialogs/Help.h"
#include "platform/core/MessageBox.h"
#include "platform/qt/QtCp1252.h"
#include "platform/qt/QtFileDialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace tcr {

namespace {

// One character, never "/": a drive letter stands for the start of a
// folder, and "/" would turn every absolute folder into another one.
class DriveValidator : public QValidator {
public:
    using QValidator::QValidator;
    // An empty box is Intermediate, so the old letter can be deleted before a new one is typed;
    // the line edit refuses Invalid input outright. "D" and "é" (233) pass, while "cd", a space
    // and "€" (above 255) do not.
    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Intermediate;
        return input.size() == 1 && input != QLatin1String("/") && input.at(0).unicode() > 32 &&
                       input.at(0).unicode() < 256
                   ? Acceptable
                   : Invalid;
    }
};

QComboBox* DriveBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // This must come before the completer and validator calls, because a combo box has a line edit
    // only once it is editable.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Without a completer the box leaves a typed character as it is instead of completing it to a
    // list entry.
    box->setCompleter(nullptr);
    for (char c = 'a'; c <= 'z'; ++c)
        box->addItem(QString(QChar(c)));
    box->lineEdit()->setValidator(new DriveValidator(box));
    return box;
}

// Gives the text for a stored character code, falling back to "c" for codes the validator would
// refuse: 68 gives "D", 47 ("/") gives "c".
QString Letter(int code)
{
    if (code <= 32 || code >= 256 || code == '/')
        return QStringLiteral("c");
    return Cp1252ToQString(std::string(1, static_cast<char>(code)));
}

} // namespace

TGeneralDlg::TGeneralDlg(TGeneralDlgHost host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      host_(std::move(host))
{
    setObjectName("GeneralDlg");
    setWindowTitle("General Options...");

    GroupBox1 = new QGroupBox("&External Sequencer", this);
    auto* label1 = new QLabel("Executable:", GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName("Edit1");
    Edit1->setMinimumWidth(260);
    label1->setBuddy(Edit1);
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    SpeedButton1->setToolTip("Choose the sequencer program");
    CheckBox1 = new QCheckBox("Automatically disable midiports when invoked", GroupBox1);
    CheckBox1->setObjectName("CheckBox1");
    {
        auto* g = new QGridLayout(GroupBox1);
        g->addWidget(label1, 0, 0);
        g->addWidget(Edit1, 0, 1);
        g->addWidget(SpeedButton1, 0, 2);
        g->addWidget(CheckBox1, 1, 0, 1, 3);
    }

    GroupBox2 = new QGroupBox("&Alias Drive", this);
    cbDrive1 = DriveBox(GroupBox2, "cbDrive1");
    auto* label2 = new QLabel("to:", GroupBox2);
    cbDrive2 = DriveBox(GroupBox2, "cbDrive2");
    cbEnableMap = new QCheckBox("Enable Mapping", GroupBox2);
    cbEnableMap->setObjectName("cbEnableMap");
    Button3 = new QPushButton("Map Permanently", GroupBox2);
    Button3->setObjectName("Button3");
    {
        auto* g = new QGridLayout(GroupBox2);
        g->addWidget(cbDrive1, 0, 0);
        g->addWidget(label2, 0, 1);
        g->addWidget(cbDrive2, 0, 2);
        g->setColumnStretch(3, 1);
        g->addWidget(cbEnableMap, 1, 0, 1, 3);
        g->addWidget(Button3, 1, 3, Qt::AlignRight);
    }

    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    Button4 = new QPushButton("Help", this);
    Button4->setObjectName("Button4");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button4);
    auto* v = new QVBoxLayout(this);
    v->addWidget(GroupBox1);
    v->addWidget(GroupBox2);
    v->addLayout(buttons);
    v->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Button4, &QPushButton::clicked, this, [] { ShowHelp(hcGeneralOptions); });
    SetHelpContext(this, hcGeneralOptions);
    connect(SpeedButton1, &QToolButton::clicked, this, &TGeneralDlg::SpeedButton1Click);
    connect(Button3, &QPushButton::clicked, this, &TGeneralDlg::Button3Click);
}

// Returns '\0' for an empty box as well as for "/", so callers can test the result as a condition
// and keep or skip their value.
char TGeneralDlg::DriveLetter(const QComboBox* box)
{
    const std::string s = QStringToCp1252(box->currentText());
    return s.size() == 1 && s[0] != '/' ? s[0] : '\0';
}

TGeneralDlg::Result TGeneralDlg::Execute(TGeneralOptions& options)
{
    Edit1->setText(QFile::decodeName(QByteArray::fromStdString(options.SeqExe)));
    CheckBox1->setChecked(options.SeqAuto);
    cbEnableMap->setChecked(options.DriveAlias);
    // The list holds only "a" to "z" and findText is case-sensitive, so code 99 selects the entry
    // "c", while 68 finds nothing and "D" is set as free text.
    for (auto [box, code] : {std::pair{cbDrive1, options.DriveFrom}, std::pair{cbDrive2, options.DriveTo}}) {
        const QString letter = Letter(code);
        const int listed = box->findText(letter);
        if (listed >= 0)
            box->setCurrentIndex(listed);
        else
            box->setEditText(letter);
    }
    // Escape and the close box end with QDialog's own Rejected (0), not mrCancel (2), so the test
    // is against mrOk. The caller's options stay untouched on this path.
    if (exec() != mrOk)
        return mrCancel;
    options.SeqExe = QFile::encodeName(Edit1->text()).toStdString();
    options.SeqAuto = CheckBox1->isChecked();
    options.DriveAlias = cbEnableMap->isChecked();
    // A box left empty keeps its letter.
    if (const char from = DriveLetter(cbDrive1))
        options.DriveFrom = static_cast<unsigned char>(from);
    // The cast, here and for DriveFrom, keeps codes above 127 positive where char is signed: "é"
    // is stored as 233, not -23, which Letter would show as "c" next time.
    if (const char to = DriveLetter(cbDrive2))
        options.DriveTo = static_cast<unsigned char>(to);
    return mrOk;
}

void TGeneralDlg::SpeedButton1Click()
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Open;
    r.owner = this;
    r.title = "Choose Sequencer Program...";
    // Programs here have no extension: any file, checked to be executable.
    r.filter = "Programs|*";
    r.fileName = Edit1->text();
    r.directory = QFileInfo(Edit1->text()).absolutePath();
    const std::optional<QString> file = RunFileDialog(r);
    if (!file)
        return;
    const QFileInfo info(*file);
    // Both tests are needed: a folder can carry the execute permission too, and would pass the
    // second one alone.
    if (!info.isFile() || !info.isExecutable()) {
        MessageBox(this, QStringToCp1252(*file) + " is not a program that can be started.", "General Options...",
                   MB_OK | MB_ICONSTOP);
        return;
    }
    Edit1->setText(info.absoluteFilePath());
}

// Acts at once on the letters now in the boxes, whether or not mapping is enabled; leaving the
// dialog with Cancel afterwards does not undo it.
void TGeneralDlg::Button3Click()
{
    if (MessageBox(this, "Are you sure you want to apply this drive-mapping to the database permanently?",
                   "Confirm...", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const char from = DriveLetter(cbDrive1), to = DriveLetter(cbDrive2);
    // Nothing happens unless both boxes hold a letter and the host supplied the callback; calling
    // an empty std::function would throw.
    if (from && to && host_.MapPermanently)
        host_.MapPermanently(from, to);
}

} // namespace tcr
