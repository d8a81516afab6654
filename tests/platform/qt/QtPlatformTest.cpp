// The Qt side of the platform interfaces, on the offscreen platform.
#include "catalogue/TextRoutines.h"
#include "platform/core/Cursor.h"
#include "platform/qt/QtCp1252.h"
#include "platform/qt/QtCursor.h"
#include "platform/qt/QtFileDialogService.h"
#include "platform/qt/QtMeasure.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtProgress.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace tcr;

namespace {

// Runs Inspect on the message box once it is shown, then clicks Press.
int AnswerBox(const MessageBoxCall& call, std::function<void(QMessageBox&)> inspect,
              QMessageBox::StandardButton press)
{
    bool seen = false;
    // Set up before the box is shown, because ShowQtMessageBox does not return until it is
    // answered; the timer fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        inspect(*box);
        // Stands for Escape or the window's close button, where no button is clicked.
        if (press == QMessageBox::NoButton)
            box->reject(); // closed without a button
        else
            box->button(press)->click();
    });
    const int id = ShowQtMessageBox(call);
    // Without this, a box that never appeared would skip the inspection unnoticed.
    EXPECT_TRUE(seen);
    return id;
}

} // namespace

TEST(QtMessageBox, IconsButtonsAndAnswers)
{
    using B = QMessageBox;
    // One row per combination of flags: what the box must look like, the button to press and the
    // id that must come back. NoButton as the press closes the box instead, which gives IDCANCEL
    // if there is a Cancel button and IDNO for Yes and No.
    struct Case {
        unsigned flags;
        B::Icon icon;
        B::StandardButtons buttons;
        B::StandardButton def;
        B::StandardButton press;
        int id;
    } cases[] = {
        {MB_OK | MB_ICONSTOP, B::Critical, B::Ok, B::Ok, B::Ok, IDOK},
        {MB_YESNO | MB_ICONQUESTION, B::Question, B::Yes | B::No, B::Yes, B::No, IDNO},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, B::Question, B::Yes | B::No, B::No, B::Yes, IDYES},
        {MB_YESNOCANCEL | MB_ICONWARNING, B::Warning, B::Yes | B::No | B::Cancel, B::Yes, B::Cancel, IDCANCEL},
        {MB_OKCANCEL | MB_ICONINFORMATION, B::Information, B::Ok | B::Cancel, B::Ok, B::Ok, IDOK},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, B::NoIcon, B::Abort | B::Retry | B::Ignore, B::Ignore, B::Retry,
         IDRETRY},
        {MB_RETRYCANCEL, B::NoIcon, B::Retry | B::Cancel, B::Retry, B::NoButton, IDCANCEL},
        {MB_YESNO, B::NoIcon, B::Yes | B::No, B::Yes, B::NoButton, IDNO},
    };
    for (const Case& c : cases) {
        const int id = AnswerBox(
            MessageBoxCall{nullptr, "t", "c", c.flags},
            [&](QMessageBox& box) {
                EXPECT_EQ(box.icon(), c.icon) << c.flags;
                EXPECT_EQ(box.standardButtons(), c.buttons) << c.flags;
                // The default button is a pointer to a widget, so the expected standard button is
                // looked up in the same box to compare them.
                EXPECT_EQ(box.defaultButton(), box.button(c.def)) << c.flags;
            },
            c.press);
        EXPECT_EQ(id, c.id) << c.flags;
    }
}

TEST(QtMessageBox, TextCaptionAndOwnerThroughTheService)
{
    QWidget owner;
    InstallQtMessageBoxHandler();
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The text goes in as Windows-1252 with a carriage return: the byte E9 must come out as
        // the UTF-8 pair C3 A9, and \r as \n.
        EXPECT_EQ(box->text(), QString::fromUtf8("Unable to open caf\xC3\xA9.dat$ for output.\nMake sure."));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("File Error..."));
        EXPECT_EQ(box->parentWidget(), &owner);
        // Reached only if the box was found, since a failed ASSERT leaves the lambda early.
        checked = true;
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MessageBox(&owner, "Unable to open caf\xE9.dat$ for output.\rMake sure.", "File Error...",
                         MB_OK | MB_ICONSTOP),
              IDOK);
    EXPECT_TRUE(checked);
    // The handler is global, so it is taken out again before other tests run.
    SetMessageBoxHandler(nullptr);
}

TEST(QtMessageBox, AFileNameThatLooksLikeMarkupIsShownAsItIs)
{
    // Left to guess the format, Qt would take the tags for rich text and hide them from the user.
    // Plain text shows the file name literally.
    AnswerBox(
        MessageBoxCall{nullptr, "Are you sure you want to send <b>loud</b> &amp; <br>clear.mid to the Trash?", "c",
                       MB_YESNO},
        [](QMessageBox& box) { EXPECT_EQ(box.textFormat(), Qt::PlainText); }, QMessageBox::No);
}

TEST(QtCursor, HourglassIsAnOverrideCursorRestoredAfterAnException)
{
    InstallQtCursorHook();
    // No override cursor may be left over from earlier, or the checks below would see that one.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        THourglass h;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Leaves the scope by an exception, so the cursor can be restored only by the destructor
        // of h during unwinding.
        throw std::runtime_error("x");
    } catch (const std::exception&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    SetCursorHook(nullptr);
}

TEST(QtProgress, WidgetFollowsTheValues)
{
    // Has no parent, so the test owns it and can delete it while the binding still exists.
    auto* bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(5);
    QtProgressBinding p(bar);
    // The binding starts from the widget's present value, not from 0.
    EXPECT_EQ(p.Position(), 5);
    // The maximum has to be raised first: QProgressBar ignores a value outside its range, so 123
    // would be lost while the maximum is 100.
    p.SetMax(400);
    p.SetPosition(123);
    EXPECT_EQ(bar->maximum(), 400);
    EXPECT_EQ(bar->value(), 123);
    p.SetPosition(p.Max());
    EXPECT_EQ(bar->value(), 400);
    delete bar; // the binding outlives its widget
    p.SetPosition(7);
    // With the widget gone, the position must come from the binding itself.
    EXPECT_EQ(p.Position(), 7);
}

TEST(QtCp1252, QStringConversion)
{
    EXPECT_EQ(Cp1252ToQString("\x80 caf\xE9 \x93x\x94"), QString::fromUtf8("\xE2\x82\xAC caf\xC3\xA9 \xE2\x80\x9Cx\xE2\x80\x9D"));
    // A character without a Windows-1252 code becomes a single question mark, even the note
    // symbol, which takes two units in a QString.
    EXPECT_EQ(QStringToCp1252(QString::fromUtf8("\xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x8E\xB5 \xC3\xBF")), "\x80 ? ? \xFF");
    // Every byte value must survive the round trip, including zero and the few that Windows-1252
    // leaves unassigned.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    EXPECT_EQ(QStringToCp1252(Cp1252ToQString(all)), all);
}

TEST(QtMeasure, FitTextToWidthWithRealFontMetrics)
{
    QFont font;
    font.setPixelSize(12);
    QtTextMeasure m(font);
    QFontMetrics fm(font);
    EXPECT_EQ(m.TextWidth(""), 0);
    // The byte string is measured as the text it stands for, so E9 counts as one accented letter.
    EXPECT_EQ(m.TextWidth("caf\xE9"), fm.horizontalAdvance(QString::fromUtf8("caf\xC3\xA9")));
    const std::string text = "A rather long song title that will not fit";
    // Half the full width forces a cut, whatever font the machine supplies.
    const int max = m.TextWidth(text) / 2;
    std::string right = text, left = text;
    // The text is shortened in place: false cuts the end and puts the dots there, true cuts the
    // beginning.
    FitTextToWidth(right, m, max, false);
    FitTextToWidth(left, m, max, true);
    EXPECT_LE(m.TextWidth(right), max);
    EXPECT_EQ(right.substr(right.size() - 3), "...");
    EXPECT_EQ(left.substr(0, 3), "...");
    // Apart from the dots, what is left must be an unchanged beginning of the title.
    EXPECT_EQ(text.substr(0, right.size() - 3), right.substr(0, right.size() - 3));
}

TEST(QtMeasure, GridColumnsOfATable)
{
    QTableWidget table(2, 3);
    table.resize(400, 200);
    // Shown so that the table is laid out and its client width is real before the columns are
    // computed.
    table.show();
    QtTableGrid grid(&table);
    ASSERT_EQ(grid.ColCount(), 3);
    const int client = grid.ClientWidth();
    ASSERT_GT(client, 100);
    // A value above 100 means fixed pixels, less 100: 120 gives 20. Up to 100 it is a percentage
    // of the client width, but the last column takes what remains less 2. With a client width of
    // 380 the columns are 20, 190 and 168.
    SetGridColWidths(grid, {120, 50, 50});
    EXPECT_EQ(table.columnWidth(0), 20);
    EXPECT_EQ(table.columnWidth(1), client * 50 / 100);
    EXPECT_EQ(table.columnWidth(2), client - 20 - client * 50 / 100 - 2);
}

TEST(QtFileDialog, FiltersNameTheirPatternsOnceAndEveryFileIsEveryName)
{
    // A pattern already named in the description is not added again, semicolons between patterns
    // become spaces, and ;; separates the filters. *.* turns into *, since a file name need not
    // contain a dot.
    const struct {
        const char* pipes;
        const char* qt;
    } cases[] = {
        {"Tunecrate Playlist|*.mpl", "Tunecrate Playlist (*.mpl)"},
        {"Textfiles (*.txt)|*.txt|All Files (*.*)|*.*", "Textfiles (*.txt);;All Files (*)"},
        {"Midifiles|*.mid;*.kar", "Midifiles (*.mid *.kar)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tcr::QtFilterFromPipes(QString::fromLatin1(c.pipes)).toStdString(), c.qt) << c.pipes;
}
