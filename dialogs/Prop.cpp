/*
 * Builds the two-page song window and fills it from two sources: the catalogue record of a list
 * row and the song file itself, parsed by MidiInfo. showEvent picks the starting row and calls
 * ShowInfo; the Prev and Next buttons move CurIndex and call it again. ShowInfo loads the file,
 * fills the Details page, writes missing data back into the catalogue record and then has
 * ShowRecord fill the General page. That order matters, because ShowRecord prints fields that
 * ShowInfo may just have completed.
 */
#include "dialogs/Prop.h"

#include "catalogue/MidiFile.h"
#include "catalogue/TextRoutines.h"
#include "dialogs/Help.h"
#include "dialogs/PathText.h"
#include "midi/SmfReader.h"
#include "midi/Midiplay.h"
#include "midi/SongReader.h"
#include "platform/core/Cursor.h"
#include "platform/core/DateTime.h"
#include "platform/core/MessageBox.h"
#include "platform/core/StringList.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtMeasure.h"

#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tcr {

namespace {

QLabel* Caption(const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setStyleSheet("color: purple;");
    return l;
}

// Plain text is forced because these labels show strings taken from songs and file names. With
// Qt's automatic detection a title such as "<b>x</b>" would be rendered as markup instead of being
// shown as it is.
QLabel* Value(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

TPropDlg::TPropDlg(TPropHost host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Host(std::move(host))
{
    setObjectName("PropDlg");
    setWindowTitle("Midifile Properties...");
    SetHelpContext(this, hcProperties);

    // The player has to exist before the first show, since ShowInfo loads through it without a
    // null check.
    MidiInfo = std::make_unique<TMidiPlayer>();
    MidiInfo->SetDrumChannel(0);
    MidiInfo->SetMetroNote(0);
    MidiInfo->SetMetroNote2(0);
    MidiInfo->SetMetroVol(0);
    MidiInfo->SetMetroVol2(0);

    Page = new QTabWidget(this);
    Page->setObjectName("Page");
    General = new QWidget;
    General->setObjectName("General");
    Details = new QWidget;
    Details->setObjectName("Details");
    Page->addTab(General, "&General");
    Page->addTab(Details, "&Details");

    // General: the picture, folder and file, and the catalogue's fields.
    Image1 = new QLabel(General);
    Image1->setFixedSize(32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume, nullptr, this).pixmap(32, 32));
    LabPath = Value(General, "LabPath");
    LabFile = Value(General, "LabFile");
    for (QLabel* l : {LabPath, LabFile})
        l->setStyleSheet("color: navy;");
    auto* bevel = new QFrame(General);
    bevel->setObjectName("Bevel1");
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto* fields = new QGridLayout(bevel);
    // Each row holds the address of a label member, so the loop below can create the widget and
    // store it in its member in one pass.
    const std::pair<const char*, QLabel**> rows[] = {
        {"Artist:", &LabArtist}, {"Title:", &LabTitle},      {"Comment:", &LabComment},
        {"Maker:", &LabMaker},   {"Length:", &LabLength},    {"Type:", &LabType},
        {"Filesize:", &LabSize}, {"Filedate:", &LabDate},    {"Scandate:", &LabScan},
    };
    // Runs parallel to rows: r indexes both, so a row added or moved there needs the same change
    // here.
    const char* names[] = {"LabArtist", "LabTitle", "LabComment", "LabMaker", "LabLength",
                           "LabType",   "LabSize",  "LabDate",    "LabScan"};
    int r = 0;
    for (const auto& [caption, label] : rows) {
        fields->addWidget(Caption(caption, bevel), r, 0);
        *label = Value(bevel, names[r]);
        fields->addWidget(*label, r, 1);
        ++r;
    }
    fields->setColumnStretch(1, 1);
    auto* head = new QVBoxLayout;
    head->addWidget(LabPath);
    head->addWidget(LabFile);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addSpacing(6);
    top->addLayout(head, 1);
    auto* gv = new QVBoxLayout(General);
    gv->addLayout(top);
    gv->addWidget(bevel, 1);

    // Details: copyright, format, resolution and the tracks.
    LabCopy = Value(Details, "LabCopy");
    LabFormat = Value(Details, "LabFormat");
    LabDiv = Value(Details, "LabDiv");
    for (QLabel* l : {LabCopy, LabFormat, LabDiv})
        l->setText("Reading...");
    TrackGrid = new QTableWidget(1, 3, Details);
    TrackGrid->setObjectName("TrackGrid");
    TrackGrid->setHorizontalHeaderLabels({QString(), "Name", "Instrument"});
    TrackGrid->verticalHeader()->hide();
    TrackGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    TrackGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TrackGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    TrackGrid->setShowGrid(true);
    TrackGrid->setWordWrap(false);
    TrackGrid->verticalHeader()->setDefaultSectionSize(TrackGrid->fontMetrics().height() + 4);
    // The widths follow the grid's size, which the Details page has only
    // once it is shown.
    TrackGrid->viewport()->installEventFilter(this);
    auto* dg = new QGridLayout;
    dg->addWidget(Caption("Copyright:", Details), 0, 0);
    dg->addWidget(LabCopy, 0, 1);
    dg->addWidget(Caption("Format:", Details), 1, 0);
    dg->addWidget(LabFormat, 1, 1);
    dg->addWidget(Caption("Resolution:", Details), 2, 0);
    dg->addWidget(LabDiv, 2, 1);
    dg->setColumnStretch(1, 1);
    auto* dv = new QVBoxLayout(Details);
    dv->addLayout(dg);
    dv->addWidget(TrackGrid, 1);

    Button1 = new QPushButton("Close", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton("&Help", this);
    Button2->setObjectName("Button2");
    btnPrev = new QPushButton("<< &Prev", this);
    btnPrev->setObjectName("btnPrev");
    btnNext = new QPushButton("&Next >>", this);
    btnNext->setObjectName("btnNext");
    connect(Button1, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Button2, &QPushButton::clicked, this, [] { ShowHelp(hcProperties); });
    // The index is stepped without a range check. ShowInfo disables this button on the last row
    // and Prev on the first, which is what keeps CurIndex inside the list.
    connect(btnNext, &QPushButton::clicked, this, [this] {
        ++CurIndex;
        ShowInfo();
    });
    connect(btnPrev, &QPushButton::clicked, this, [this] {
        --CurIndex;
        ShowInfo();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPrev);
    buttons->addWidget(btnNext);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Page, 1);
    all->addLayout(buttons);
    resize(400, 360);
}

TPropDlg::~TPropDlg() = default;

// The Close button ends the dialog with mrOk. Escape or the title bar ends it through QDialog's
// reject, whose result is 0, and that is turned into mrCancel (2) here.
TPropDlg::TResult TPropDlg::Execute()
{
    return exec() == mrOk ? mrOk : mrCancel;
}

// Minutes are not split into hours: 125 gives "2:05" and 3725 gives "62:05". The seconds are
// padded to two digits.
QString TPropDlg::LengthText(int seconds)
{
    if (seconds < 0)
        return QStringLiteral("--:--");
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A failed conversion and an exception from DateToStr end in the same text, so one bad date does
// not keep the rest of the record from being shown.
QString TPropDlg::DateText(std::int32_t dosDate)
{
    TDateTime dt = 0;
    if (dosDate == 0 || !TryFileDateToDateTime(dosDate, dt))
        return QStringLiteral("???");
    try {
        return FromAnsi(DateToStr(dt));
    } catch (const std::exception&) {
        return QStringLiteral("???");
    }
}

void TPropDlg::ClearDetails()
{
    for (QLabel* l : {LabCopy, LabFormat, LabDiv})
        l->setText("???");
    TrackGrid->clearContents();
    TrackGrid->setRowCount(1);
}

void TPropDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Page->setCurrentWidget(General);
    CurIndex = Host.FocusedRow ? Host.FocusedRow() : 0;
    ClearDetails();
    SetColumnWidths();
    ShowInfo();
}

void TPropDlg::SetColumnWidths()
{
    QtTableGrid grid(TrackGrid);
    SetGridColWidths(grid, {120, 50, 50});
}

bool TPropDlg::eventFilter(QObject* o, QEvent* e)
{
    // The resize is only watched, not consumed: it goes on to the base class, so the table still
    // handles it itself.
    if (o == TrackGrid->viewport() && e->type() == QEvent::Resize)
        SetColumnWidths();
    return QDialog::eventFilter(o, e);
}

// The buttons are set before the early return, so they match CurIndex even when the row has no
// record. With 3 rows, index 0 disables Prev and index 2 disables Next; with no rows and index 0
// both are disabled.
void TPropDlg::ShowInfo()
{
    const int rows = Host.RowCount ? Host.RowCount() : 0;
    btnNext->setEnabled(CurIndex < rows - 1);
    btnPrev->setEnabled(CurIndex > 0);
    // The range test comes before the call, so RowRecord is not asked for a row such as -1.
    TMidiFile* rec = Host.RowRecord && CurIndex >= 0 && CurIndex < rows ? Host.RowRecord(CurIndex) : nullptr;
    if (!rec)
        return;
    // An exception from the load is kept here and reported at the end, after the hourglass block
    // has closed and ShowRecord has filled the General page.
    std::exception_ptr raised;
    {
        THourglass hourglass;
        FullName = rec->Path + "/" + rec->Name;
        if (Host.ReadName)
            FullName = Host.ReadName(FullName);
        bool ok = false;
        try {
            ok = MidiInfo->LoadFile(FullName);
        } catch (...) {
            raised = std::current_exception();
        }
        if (!raised && ok) {
            const TStringList& names = MidiInfo->TrackNames();
            const TStringList& instruments = MidiInfo->Instruments();
            // The two lists can differ in length, so the larger count sets the rows and each list
            // is tested before it is read. With 5 names and 3 instruments, rows 4 and 5 have an
            // empty third cell.
            const int tracks = std::max(names.Count(), instruments.Count());
            TrackGrid->clearContents();
            TrackGrid->setRowCount(tracks);
            for (int i = 0; i < tracks; ++i) {
                auto* number = new QTableWidgetItem(QString::number(i + 1));
                number->setBackground(palette().button()); // the fixed column
                TrackGrid->setItem(i, 0, number);
                if (i < names.Count())
                    TrackGrid->setItem(i, 1, new QTableWidgetItem(FromAnsi(names.Strings(i))));
                if (i < instruments.Count())
                    TrackGrid->setItem(i, 2, new QTableWidgetItem(FromAnsi(instruments.Strings(i))));
            }
            LabCopy->setText(FromAnsi(MidiInfo->Copyright()));
            LabFormat->setText(QString::number(MidiInfo->Format()));
            LabDiv->setText(QString::number(MidiInfo->Division()) + " div/qn");
            // Writes through to the catalogue's own record, and only when the length is unknown.
            // The division drops the remainder: 125900 becomes 125, shown as "2:05".
            if (rec->Length < 0)
                rec->Length = MidiInfo->TotalTime() / 1000;
            // A quick-scanned record gets its information from the player just loaded, so this has
            // to stay inside the successful branch. Without a UseTitle callback the title attempt
            // counts as on.
            if (rec->Flags & mfQuickScanned)
                UpdateMidiFileInfo(*rec, *MidiInfo, !Host.UseTitle || Host.UseTitle());
        } else if (!raised) {
            // Nothing was read for Details, so the page that still has the catalogue's data is
            // brought to the front before the message.
            Page->setCurrentWidget(General);
            MessageBox(this,
                       "Error retrieving midifile info for:\r" + PathForMessage(FullName) +
                           ",\rbecause of an error: " + MidiErrorName(MidiInfo->Error()) +
                           "\r\rPlease check the file...",
                       "Midifile Error...", MB_OK | MB_ICONSTOP);
        }
    }
    // Reached after a failed load too, since the catalogue's fields do not depend on the file.
    ShowRecord(*rec);
    if (raised) {
        try {
            std::rethrow_exception(raised);
        } catch (const std::exception& e) {
            ShowException(e, this);
        }
    }
}

void TPropDlg::ShowRecord(const TMidiFile& rec)
{
    const QtTextMeasure measure(font());
    auto fitted = [&](QLabel* label, const std::string& text) {
        // A copy, because FitTextToWidth shortens the string in place and the record must keep its
        // full text.
        std::string s = text;
        // The room runs from the label's left edge, in General's coordinates, to the page's right
        // edge less 8 pixels. For a page 380 wide and a label at 90 that is 282.
        const int room = General->contentsRect().width() - label->mapTo(General, QPoint(0, 0)).x() - 8;
        FitTextToWidth(s, measure, room, false);
        label->setText(FromAnsi(s));
    };
    fitted(LabArtist, rec.Artist);
    fitted(LabTitle, rec.Title);
    LabComment->setText(FromAnsi(rec.Comment));
    LabMaker->setText(FromAnsi(rec.Maker));
    LabLength->setText(LengthText(rec.Length));
    // The mask keeps the type bits and drops flags such as mfQuickScanned before indexing. The
    // size is passed along, so the conversion does not rely on a terminating zero.
    LabType->setText(QString::fromLatin1(TypeCodes[rec.Flags & mfTypeMask].data(),
                                         qsizetype(TypeCodes[rec.Flags & mfTypeMask].size())));
    // Path and name are file system bytes and go through FromPath, unlike the record's texts
    // above, which go through FromAnsi.
    LabPath->setText(FromPath(rec.Path));
    LabFile->setText(FromPath(rec.Name));
    LabSize->setText(QString::number(rec.Size) + " Bytes");
    LabDate->setText(DateText(rec.Date));
    LabScan->setText(DateText(rec.Added));
}

} // namespace tcr
