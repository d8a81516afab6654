/*
 * Builds a four-page dialog for MIDI settings and edits copies of them. Execute copies the
 * caller's fields into Fields and shows the dialog; FormShow loads the controls from Fields and
 * the player, and OKBtnClick writes them back before the dialog closes, after which Execute hands
 * Fields to the caller. The drum map is edited in DrumMap and reaches the player on OK, while a
 * clicked synthesizer type enters the host's SynthHistory at once. Until the dialog closes,
 * PlayerInput gives incoming notes to the focused control. The flag filling_ marks changes made by
 * code, which the change handlers then ignore.
 */
#include "dialogs/Midi.h"

#include "Version.h"
#include "controls/FormKit.h"
#include "dialogs/Help.h"
#include "dialogs/MidiValues.h"
#include "midi/Midiplay.h"
#include "platform/core/StringList.h"
#include "platform/qt/QtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tcr {

namespace {
// The tag of the two metronome note edits: they take learnt notes.
constexpr int kLearnTag = 123;

// The id of a button is its position in items, so checkedId and CheckIndex work directly with the
// stored setting values; reordering the texts would change what a stored number means.
QGroupBox* RadioGroup(QWidget* parent, const char* title, std::initializer_list<const char*> items, int columns,
                      QButtonGroup*& group)
{
    auto* box = new QGroupBox(QString::fromLatin1(title), parent);
    auto* grid = new QGridLayout(box);
    group = new QButtonGroup(box);
    // Rounds up so that the last column may be short, and fills column by column: four items in
    // two columns give (4 + 1) / 2 = 2 rows, with items 0 and 1 on the left and 2 and 3 on the
    // right.
    const int rows = (int(items.size()) + columns - 1) / columns;
    int i = 0;
    for (const char* text : items) {
        auto* b = new QRadioButton(QString::fromLatin1(text), box);
        group->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
        ++i;
    }
    return box;
}

// Checks the button of the index, or none when the index has none.
void CheckIndex(QButtonGroup* group, int index)
{
    if (QAbstractButton* b = group->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while all
    // are cleared. Afterwards checkedId gives -1, which OKBtnClick takes as "keep the old value".
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

// Three characters are enough for 127, but they also admit numbers up to 999; MidiDataValue limits
// those on OK.
QLineEdit* NumberEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(3);
    e->setFixedWidth(40);
    return e;
}

QSpinBox* UpDown(QWidget* parent, const char* name, int lo, int hi)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(lo, hi);
    s->setFixedWidth(56);
    return s;
}

// Box indexes equal list indexes, and a null list leaves the box empty. Clearing the box and
// adding its first item both move the current index, so the caller must hold filling_ to keep
// MidiOutComboChange from running.
void FillCombo(QComboBox* combo, const TStringList* items)
{
    combo->clear();
    if (items)
        for (int i = 0; i < items->Count(); ++i)
            combo->addItem(FromAnsi((*items)[i]));
}
} // namespace

TMidiDlg::TMidiDlg(TMidiDlgHost host, QWidget* parent) : QDialog(parent), Host(std::move(host))
{
    setObjectName("MidiDlg");
    setWindowTitle(QStringLiteral("Tunecrate V") + TCR95_VERSION + " - Midi Options");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Tabs1 = new QTabWidget(this);
    Tabs1->setObjectName("Tabs1");
    const char* pages[] = {"Devices", "DrumMap", "Metronome", "Misc"};
    QWidget* page[4];
    for (int i = 0; i < 4; ++i) {
        page[i] = new QWidget(Tabs1);
        Tabs1->addTab(page[i], QString::fromLatin1(pages[i]));
    }
    BuildDevices(page[0]);
    BuildDrumMap(page[1]);
    BuildMetronome(page[2]);
    BuildMisc(page[3]);
    Tabs1->setCurrentIndex(0);

    OKBtn = new QPushButton("OK", this);
    CancelBtn = new QPushButton("Cancel", this);
    HelpBtn = new QPushButton("&Help", this);
    OKBtn->setObjectName("OKBtn");
    CancelBtn->setObjectName("CancelBtn");
    HelpBtn->setObjectName("HelpBtn");
    OKBtn->setDefault(true);
    auto* line = new QFrame(this);
    line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    line->setLineWidth(1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    buttons->addStretch(1);
    auto* h = new QHBoxLayout(this);
    h->addWidget(Tabs1, 1);
    h->addWidget(line);
    h->addLayout(buttons);

    // The controls must be read before accept, because accept ends exec and Execute then copies
    // Fields to the caller.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [] { ShowHelp(hcMidiOptions); });
    SetHelpContext(this, hcMidiOptions);
    resize(430, 300);
}

void TMidiDlg::BuildDevices(QWidget* page)
{
    auto* g = new QGridLayout(page);
    Label1 = new QLabel("Midi &Input Device:", page);
    Label2 = new QLabel("Midi &Output Device", page);
    MidiInCombo = new QComboBox(page);
    MidiOutCombo = new QComboBox(page);
    MidiInCombo->setObjectName("MidiInCombo");
    MidiOutCombo->setObjectName("MidiOutCombo");
    Label1->setBuddy(MidiInCombo);
    Label2->setBuddy(MidiOutCombo);
    rgType = RadioGroup(page, "&Type", {"Non GM", "Standard GM", "Roland GS", "Yamaha XG"}, 2, TypeGroup);
    rgType->setObjectName("rgType");
    rgResetMode = RadioGroup(page, "&Auto reset mode",
                             {"According to file", "According to synth", "Use channel messages",
                              "Let midifile reset as normal", "Never reset"},
                             1, ResetGroup);
    rgResetMode->setObjectName("rgResetMode");
    g->addWidget(Label1, 0, 0);
    g->addWidget(MidiInCombo, 1, 0);
    g->addWidget(Label2, 2, 0);
    g->addWidget(MidiOutCombo, 3, 0);
    g->addWidget(rgType, 4, 0);
    g->addWidget(rgResetMode, 0, 1, 5, 1);
    g->setRowStretch(5, 1);
    // Only a change of device by the user recalls the type remembered for it; while FormShow fills
    // the box, the type shown must stay the player's own.
    connect(MidiOutCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            MidiOutComboChange();
    });
    // idClicked comes from clicks and not from setChecked, so a type that CheckIndex merely
    // displays is not written back to SynthHistory.
    connect(TypeGroup, &QButtonGroup::idClicked, this, &TMidiDlg::rgTypeClick);
}

void TMidiDlg::BuildDrumMap(QWidget* page)
{
    auto* h = new QHBoxLayout(page);
    DrumGrid = new QTableWidget(128, 2, page);
    DrumGrid->setObjectName("DrumGrid");
    DrumGrid->setHorizontalHeaderLabels({"GM/GS Instrument", "Input NoteNr."});
    DrumGrid->verticalHeader()->hide();
    DrumGrid->verticalHeader()->setDefaultSectionSize(18);
    DrumGrid->setColumnWidth(0, 120);
    DrumGrid->setColumnWidth(1, 67);
    DrumGrid->horizontalHeader()->setStretchLastSection(true);
    DrumGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DrumGrid->setTabKeyNavigation(true);
    DrumGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DrumGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                              QAbstractItemView::EditKeyPressed);
    // Row number and note number are the same throughout the grid; PlayerInput and
    // DrumGridCellChanged use a row directly as an index into DrumMap.
    for (int note = 0; note < 128; ++note) {
        auto* name = new QTableWidgetItem(QString::fromStdString(DrumRowText(note)));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable); // typing only in column 1
        DrumGrid->setItem(note, 0, name);
        DrumGrid->setItem(note, 1, new QTableWidgetItem(QString::number(note)));
    }
    cbMapEnabled = new QCheckBox("Map &Enabled", page);
    cbMapEnabled->setObjectName("cbMapEnabled");
    cbMapEnabled->setLayoutDirection(Qt::RightToLeft); // the text on the left
    Button1 = new QPushButton("Clear Map", page);
    Button1->setObjectName("Button1");
    auto* side = new QVBoxLayout;
    side->addWidget(cbMapEnabled);
    side->addWidget(Button1);
    side->addStretch(1);
    h->addWidget(DrumGrid, 1);
    h->addLayout(side);
    connect(Button1, &QPushButton::clicked, this, &TMidiDlg::Button1Click);
    // Connected after the cells are created, so that building the grid does not run the handler.
    connect(DrumGrid, &QTableWidget::cellChanged, this, &TMidiDlg::DrumGridCellChanged);
}

void TMidiDlg::BuildMetronome(QWidget* page)
{
    auto* g = new QGridLayout(page);
    Label8 = new QLabel("Note:", page);
    Label9 = new QLabel("Velocity:", page);
    Label6 = new QLabel("&First Beat:", page);
    Label7 = new QLabel("&Other Beats:", page);
    edNote1 = NumberEdit(page, "edNote1");
    edVol1 = NumberEdit(page, "edVol1");
    edNote2 = NumberEdit(page, "edNote2");
    edVol2 = NumberEdit(page, "edVol2");
    // PlayerInput recognises the edits that learn notes by this property. The velocity edits go
    // without it, so a played note leaves them alone.
    edNote1->setProperty("tag", kLearnTag);
    edNote2->setProperty("tag", kLearnTag);
    Label6->setBuddy(edNote1);
    Label7->setBuddy(edNote2);
    for (QLineEdit* e : {edNote1, edVol1, edNote2, edVol2})
        e->installEventFilter(this);
    rgWhenMetro = RadioGroup(page, "&When Played", {"Always", "When Drums Muted", "Never"}, 1, WhenGroup);
    rgWhenMetro->setObjectName("rgWhenMetro");
    g->addWidget(Label8, 0, 1);
    g->addWidget(Label9, 0, 2);
    g->addWidget(Label6, 1, 0);
    g->addWidget(edNote1, 1, 1);
    g->addWidget(edVol1, 1, 2);
    g->addWidget(Label7, 2, 0);
    g->addWidget(edNote2, 2, 1);
    g->addWidget(edVol2, 2, 2);
    g->addWidget(rgWhenMetro, 0, 3, 4, 1);
    g->setRowStretch(3, 1);
    g->setColumnStretch(3, 1);
}

void TMidiDlg::BuildMisc(QWidget* page)
{
    auto* g = new QGridLayout(page);
    Label3 = new QLabel("&Drum Channel:", page);
    Label10 = new QLabel("&Melody Channel:", page);
    Label11 = new QLabel("&Introscan Time (sec):", page);
    // Channels are shown as 1..16 and stored as 0..15; FormShow adds the 1 and OKBtnClick takes it
    // off, for both channel boxes.
    udDrumChannel = Hinted(UpDown(page, "edDrumChannel", 1, 16),
                           "The channel of the drums in the midifiles (channel 10 is recommended)");
    udMelodyChannel = Hinted(UpDown(page, "edMelodyChannel", 1, 16),
                             "The channel of the melody in the midifiles (channel 4 is recommended)");
    udIntroTime = Hinted(UpDown(page, "edIntroTime", 0, 100), "Time to play midifiles when introscanning.");
    Label3->setBuddy(udDrumChannel);
    Label10->setBuddy(udMelodyChannel);
    Label11->setBuddy(udIntroTime);
    cbAutoplay = Hinted(new QCheckBox("Automatically play next file in playlist", page),
                        "If checked the playlist will automatically play the next song in the playlist after "
                        "the current has ended.");
    cbAutoplay->setObjectName("cbAutoplay");
    g->addWidget(Label3, 0, 0);
    g->addWidget(udDrumChannel, 0, 1);
    g->addWidget(Label10, 1, 0);
    g->addWidget(udMelodyChannel, 1, 1);
    g->addWidget(Label11, 2, 0);
    g->addWidget(udIntroTime, 2, 1);
    g->addWidget(cbAutoplay, 3, 0, 1, 3);
    g->setRowStretch(4, 1);
    g->setColumnStretch(2, 1);
}

// The caller's fields change only after OK. The device numbers in them stay as they were even
// then, so the caller must read the new choice through OutputIndex and InputIndex.
TMidiDlg::Result TMidiDlg::Execute(TMidiFields& fields)
{
    Fields = fields;
    const Result r = exec() == mrOk ? mrOk : mrCancel;
    if (r == mrOk)
        fields = Fields;
    return r;
}

// Gives -1 when nothing is selected, for example when the box is empty; the same holds for
// InputIndex.
int TMidiDlg::OutputIndex() const
{
    return MidiOutCombo->currentIndex();
}

int TMidiDlg::InputIndex() const
{
    return MidiInCombo->currentIndex();
}

void TMidiDlg::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
}

// OK, Cancel and Escape all end here, which makes this the one place to stop the MIDI input
// whatever the result.
void TMidiDlg::done(int r)
{
    FormClose();
    QDialog::done(r);
}

// Loads the controls from Fields and the player. Without a player, fixed defaults stand in, such
// as drum channel 10, type 1 and a drum map that sends each note to itself.
void TMidiDlg::FormShow()
{
    if (Host.FollowInput)
        Host.FollowInput([this](std::int32_t message) { PlayerInput(message); });
    // Held until the end, since filling the boxes and the grid raises their change signals.
    // Without it, filling the output box would replace the player's type, set just before, with
    // the one remembered for the box's first entry.
    filling_ = true;
    const TMidiPlayer* p = Host.Player;
    udMelodyChannel->setValue(Fields.MelodyChannel + 1);
    udDrumChannel->setValue(p ? p->DrumChannel() + 1 : 10);
    udIntroTime->setValue(Fields.IntroTime);
    cbAutoplay->setChecked(Fields.AutoPlay);
    cbMapEnabled->setChecked(p && p->EnableDrumMap());
    CheckIndex(WhenGroup, Fields.MetroWhen);
    CheckIndex(ResetGroup, Fields.ResetMode);
    edNote1->setText(QString::number(p ? p->MetroNote() : 30));
    edVol1->setText(QString::number(p ? p->MetroVol() : 127));
    edNote2->setText(QString::number(p ? p->MetroNote2() : 32));
    edVol2->setText(QString::number(p ? p->MetroVol2() : 100));
    CheckIndex(TypeGroup, p ? p->Synth() : 1);
    FillCombo(MidiInCombo, Host.MidiInDevices);
    FillCombo(MidiOutCombo, Host.MidiOutDevices);
    MidiInCombo->setCurrentIndex(Fields.MidiInDev);
    // Entry 0 is the mapper, so device -1 selects entry 0 and device 2 selects entry 3. The input
    // box has no such entry and takes its device number unchanged.
    MidiOutCombo->setCurrentIndex(Fields.MidiOutDev + 1);
    for (int n = 0; n < 128; ++n)
        DrumMap[n] = p ? p->DrumMap(n) : std::uint8_t(n);
    FillDrumGrid();
    filling_ = false;
}

// The receiver handed over in FormShow captures this dialog, so it has to be withdrawn before the
// dialog can go away.
void TMidiDlg::FormClose()
{
    if (Host.FollowInput)
        Host.FollowInput(nullptr);
}

// Restores the flag's former value instead of clearing it: FormShow calls this with the flag
// already set and still relies on it, while Button1Click calls it with the flag clear.
void TMidiDlg::FillDrumGrid()
{
    const bool was = filling_;
    filling_ = true;
    for (int n = 0; n < 128; ++n)
        DrumGrid->item(n, 1)->setText(QString::number(DrumMap[n]));
    filling_ = was;
}

void TMidiDlg::DrumGridCellChanged(int row, int column)
{
    // A number typed into column 1 changes the working copy, kept to a note
    // number; an emptied cell shows its old entry again.
    if (filling_ || column != 1 || row < 0 || row > 127)
        return;
    // With an old entry of 38, "60" stores 60, "200" stores 127, and an empty or non-numeric text
    // keeps 38.
    DrumMap[row] = MidiDataValue(DrumGrid->item(row, 1)->text().toStdString(), DrumMap[row]);
    // Writing the accepted number back raises cellChanged again; the flag stops this handler from
    // calling itself.
    filling_ = true;
    DrumGrid->item(row, 1)->setText(QString::number(DrumMap[row]));
    filling_ = false;
}

// Checks the type remembered for the newly chosen output. SynthHistory has 16 entries, so with no
// selection (-1) or an index of 16 or more the type buttons stay as they are.
void TMidiDlg::MidiOutComboChange()
{
    const int i = MidiOutCombo->currentIndex();
    if (Host.SynthHistory && i >= 0 && i < 16)
        CheckIndex(TypeGroup, (*Host.SynthHistory)[i]);
}

// The counterpart of MidiOutComboChange: files the clicked type under the current output, with the
// same index limits. The entry remains after Cancel, whereas the player receives the type only on
// OK.
void TMidiDlg::rgTypeClick(int type)
{
    const int i = MidiOutCombo->currentIndex();
    if (Host.SynthHistory && i >= 0 && i < 16)
        (*Host.SynthHistory)[i] = type;
}

// Maps each note to itself in the working copy only; Cancel still leaves the player's map
// untouched.
void TMidiDlg::Button1Click()
{
    for (int n = 0; n < 128; ++n)
        DrumMap[n] = std::uint8_t(n);
    FillDrumGrid();
}

bool TMidiDlg::eventFilter(QObject* o, QEvent* e)
{
    // The metronome edits take digits and control keys only.
    if (e->type() == QEvent::KeyPress) {
        // Keys without text, such as the arrows, and characters below the space, such as
        // Backspace, pass through. Returning true swallows the key before the edit sees it.
        const QString text = static_cast<QKeyEvent*>(e)->text();
        if (!text.isEmpty() && text[0] >= QChar(' ') && !text[0].isDigit())
            return true;
    }
    return QDialog::eventFilter(o, e);
}

void TMidiDlg::PlayerInput(std::int32_t message)
{
    const int note = NoteOnNumber(message);
    if (note < 0)
        return;
    // This is the focus within the dialog, and it may be null, in which case the note is dropped.
    QWidget* focused = focusWidget();
    if (!focused)
        return;
    // A widget without the property yields 0 here. Only the two QLineEdit note fields carry the
    // tag, which is what makes the cast below valid.
    if (focused->property("tag").toInt() == kLearnTag) {
        static_cast<QLineEdit*>(focused)->setText(QString::number(note));
        return;
    }
    // While a cell is being edited the focus is on the editor, a descendant of the grid, so
    // descendants count as the grid too.
    if (focused != DrumGrid && !DrumGrid->isAncestorOf(focused))
        return;
    if (DrumGrid->currentColumn() == 1) {
        const int row = DrumGrid->currentRow();
        if (row < 0 || row > 127)
            return;
        DrumMap[row] = std::uint8_t(note);
        // DrumMap already holds the note, so the handler has nothing to do for this text.
        filling_ = true;
        DrumGrid->item(row, 1)->setText(QString::number(note));
        filling_ = false;
    } else {
        // Selecting column 0 keeps the grid in this mode, so the next note played jumps again
        // instead of changing a mapping. With no current cell the column is -1, which also leads
        // here.
        DrumGrid->setCurrentCell(note, 0);
        DrumGrid->scrollToItem(DrumGrid->item(note, 0));
    }
}

// Moves the control values into Fields and the player. Without a player only the values kept in
// Fields are written, and the function returns before the metronome notes, type and drum map.
void TMidiDlg::OKBtnClick()
{
    Fields.MelodyChannel = udMelodyChannel->value() - 1;
    TMidiPlayer* p = Host.Player;
    if (p)
        p->SetDrumChannel(std::uint8_t(udDrumChannel->value() - 1));
    Fields.IntroTime = udIntroTime->value();
    Fields.AutoPlay = cbAutoplay->isChecked();
    if (p)
        p->SetEnableDrumMap(cbMapEnabled->isChecked());
    // No button is checked when the stored value matched none in CheckIndex; the old value is then
    // kept rather than overwritten with -1. The reset mode and type follow the same rule.
    if (WhenGroup->checkedId() >= 0)
        Fields.MetroWhen = WhenGroup->checkedId();
    if (ResetGroup->checkedId() >= 0)
        Fields.ResetMode = ResetGroup->checkedId();
    if (!p)
        return;
    // An edit without a number falls back to the player's current value, and a larger one is
    // limited: "300" becomes 127.
    p->SetMetroNote(MidiDataValue(edNote1->text().toStdString(), p->MetroNote()));
    p->SetMetroVol(MidiDataValue(edVol1->text().toStdString(), p->MetroVol()));
    p->SetMetroNote2(MidiDataValue(edNote2->text().toStdString(), p->MetroNote2()));
    p->SetMetroVol2(MidiDataValue(edVol2->text().toStdString(), p->MetroVol2()));
    if (TypeGroup->checkedId() >= 0)
        p->SetSynth(TypeGroup->checkedId());
    for (int n = 0; n < 128; ++n)
        p->SetDrumMap(n, DrumMap[n]);
}

} // namespace tcr
