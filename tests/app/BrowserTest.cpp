// The database browser: selectors, sorting, captions and the status line.
#include "tests/app/AppFixture.h"

#include "app/Browser.h"
#include "app/FileListModel.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTreeView>

namespace tcr::test {
namespace {

// Drives the main window's browser over the six records of SmallCatalogue, mostly by calling its
// event handlers directly. The fixture writes the database, starts the window on it and closes it
// again without saving. A test sets the selector combo and calls SelComboChange, may click a value
// through Choose, and then compares the rows, panels and selection the window reports. Row numbers
// mean display order, which header clicks change together with the order of the catalogue itself.
class Browser : public AppTest {
protected:
    std::unique_ptr<TMainTunecrate> w;
    void SetUp() override
    {
        // The base comes first: it creates the conditions Start needs, and the database must be on
        // disk before the window is given its name.
        AppTest::SetUp();
        const std::string db = ProgramFile("small.dat");
        WriteDatabase(db, SmallCatalogue());
        w = Start({QString::fromStdString(db)});
    }
    void TearDown() override
    {
        // The flag has to be set before close, which acts on it. The window is gone before the
        // base removes its handlers, so a box raised while closing would still be recorded and
        // answered.
        w->QuitNoSave = true;
        w->close();
        w.reset();
        AppTest::TearDown();
    }
    // Chooses a selector kind and one of its values, as the user clicks them.
    void Choose(int kind, const char* value)
    {
        // SelComboChange is not told the kind, so the combo must already stand on it when the
        // handler is called.
        w->SelCombo->setCurrentIndex(kind);
        w->SelComboChange(nullptr);
        // The match respects case, so the value has to be written just as the list shows it.
        const auto found = w->SelList->findItems(QString::fromLatin1(value), Qt::MatchExactly);
        // Leaves Choose only; the caller goes on and compares whatever rows are still shown.
        ASSERT_FALSE(found.isEmpty()) << value;
        w->SelList->setCurrentItem(found.first());
        w->SelListClick();
    }
    std::vector<std::string> Shown() const { return Names(w->Rows()); }
    std::vector<std::string> SelectorValues() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < w->SelList->count(); ++i)
            out.push_back(w->SelList->item(i)->text().toStdString());
        return out;
    }
};

using V = std::vector<std::string>;

// Values that differ only in case share one line, written as in the earlier record: "/music/pop"
// of the first record stays and "/music/Pop" of the third adds nothing. Records with an empty
// field are gathered under the bracketed lines, which come before the sorted names.
TEST_F(Browser, SelectorValuesKeepOneWrittenFormIgnoringCase)
{
    w->SelCombo->setCurrentIndex(skArtists);
    w->SelComboChange(nullptr);
    EXPECT_EQ(SelectorValues(), (V{"[Unknown]", "[Title Known]", "ABBA", "Cher", "Zappa"}));
    w->SelCombo->setCurrentIndex(skMakers);
    w->SelComboChange(nullptr);
    EXPECT_EQ(SelectorValues(), (V{"[Unknown]", "Cakewalk", "Voyetra"}));
    w->SelCombo->setCurrentIndex(skDirectories);
    w->SelComboChange(nullptr);
    EXPECT_EQ(SelectorValues(), (V{"/music/pop", "/music/rock"}));
    // The item goes with the kind of selector: it is visible for folders and hidden again for
    // types.
    EXPECT_TRUE(w->miCustomScan->isVisible());
    w->SelCombo->setCurrentIndex(skTypes);
    w->SelComboChange(nullptr);
    EXPECT_EQ(SelectorValues(), (V{"GM", "GS", "XG", "Karaoke", "SoftKaraoke", "None of above"}));
    EXPECT_FALSE(w->miCustomScan->isVisible());
}

TEST_F(Browser, EachSelectorValueShowsItsRecords)
{
    // The custom kind lists what CustomList holds, so without this entry Choose would find no
    // "live" to click.
    w->CustomList.Add("live");
    // Both queen.mid and unknown.mid lack an artist; the title decides, so the first falls under
    // "[Title Known]" and the second, without one, under "[Unknown]". The types test single bits
    // of the flags, 0x04 for GM up to 0x10 for XG, and "None of above" takes the record whose
    // flags are 0.
    struct Case {
        int kind;
        const char* value;
        V rows;
    } cases[] = {
        {skArtists, "[Unknown]", {"unknown.mid"}},
        {skArtists, "[Title Known]", {"queen.mid"}},
        {skArtists, "ABBA", {"abba.mid", "abba2.kar"}}, // artists ignore case
        {skMakers, "Cakewalk", {"abba.mid", "queen.mid"}}, // makers do not
        {skMakers, "[Unknown]", {"abba2.kar", "unknown.mid"}},
        {skDirectories, "/music/pop", {"abba.mid", "cher.mid"}}, // nor folders
        {skTypes, "GM", {"abba.mid"}},
        {skTypes, "GS", {"cher.mid"}},
        {skTypes, "XG", {"unknown.mid"}},
        {skTypes, "Karaoke", {"abba2.kar"}},
        {skTypes, "SoftKaraoke", {"queen.mid"}},
        {skTypes, "None of above", {"plain.mid"}},
        {skCustom, "live", {"abba.mid", "abba2.kar", "queen.mid"}}, // comment starts with it, any case
    };
    for (const Case& c : cases) {
        Choose(c.kind, c.value);
        EXPECT_EQ(Shown(), c.rows) << c.kind << " " << c.value;
    }
    // The loop ended on the custom kind, so the folder is chosen again. The caption counts 2 rows,
    // not 3, because abba2.kar lies in "/music/Pop".
    Choose(skDirectories, "/music/pop");
    EXPECT_EQ(w->Panel3->text().toStdString(), " Directories: /music/pop (2 of 6 Files Visible)");
}

TEST_F(Browser, ChangingTheKindKeepsTheRowsUntilAValueIsClicked)
{
    // The two spaces surround an empty value: the caption is the kind, a colon, the value and then
    // the counts.
    EXPECT_EQ(w->Panel3->text().toStdString(), " All:  (6 of 6 Files Visible)");
    w->FileList->selectAll();
    w->SelCombo->setCurrentIndex(skArtists);
    w->SelComboChange(nullptr);
    // Rows and caption still belong to the old choice, while the value list already shows the new
    // kind with nothing chosen in it. Code that reads the combo therefore cannot conclude which
    // rows are visible.
    EXPECT_EQ(w->Rows().size(), 6u);
    EXPECT_EQ(w->Panel3->text().toStdString(), " All:  (6 of 6 Files Visible)");
    EXPECT_EQ(w->SelIndex, -1);
    EXPECT_EQ(w->SelList->currentRow(), -1);
}

TEST_F(Browser, HeaderClicksSortTheCatalogueAscending)
{
    // The cases depend on their order, since equal keys keep the order the previous sort left.
    // Sizes of 100000 stay as abba, cher, abba2, as in the file. For column 3, the artist, the
    // sort by column 8 left abba2.kar before abba.mid and queen.mid before unknown.mid; "abba"
    // equals "ABBA" when case is ignored, so both pairs stay that way round.
    struct Case {
        int column;
        V rows;
    } cases[] = {
        {2, {"plain.mid", "unknown.mid", "queen.mid", "abba.mid", "cher.mid", "abba2.kar"}},
        {0, {"abba.mid", "abba2.kar", "cher.mid", "plain.mid", "queen.mid", "unknown.mid"}},
        {7, {"queen.mid", "plain.mid", "unknown.mid", "abba.mid", "abba2.kar", "cher.mid"}},
        {8, {"plain.mid", "abba2.kar", "queen.mid", "abba.mid", "cher.mid", "unknown.mid"}},
        {3, {"queen.mid", "unknown.mid", "abba2.kar", "abba.mid", "cher.mid", "plain.mid"}},
    };
    for (const Case& c : cases) {
        w->HeaderSectionClick(c.column);
        EXPECT_EQ(Shown(), c.rows) << c.column;
        EXPECT_EQ(SortColumn, c.column);
        // The model itself marks the sort column, by answering the header's font role with a bold
        // font.
        EXPECT_TRUE(w->FileModel->headerData(c.column, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    }
    // A second click keeps the order; the catalogue itself is in that order.
    w->HeaderSectionClick(3);
    EXPECT_EQ(Shown(), cases[4].rows);
    EXPECT_EQ(w->Database.front()->Name, "queen.mid");
}

TEST_F(Browser, FindResultsAreSortedAndShownToo)
{
    // These are plain pointers to records the catalogue owns, put in reverse order on purpose: the
    // first check shows that find results keep their own order until a header is clicked.
    w->FindResults = {w->Database[4].get(), w->Database[0].get()};
    // Marked before the rows are shown, to prove that the mark alone selects nothing.
    w->Database[0]->Flags |= mfMarked;
    w->SelCombo->setCurrentIndex(skFindResult);
    w->SelComboChange(nullptr);
    EXPECT_EQ(Shown(), (V{"unknown.mid", "abba.mid"}));
    EXPECT_TRUE(w->SelectedRows().empty());
    w->HeaderSectionClick(0);
    EXPECT_EQ(Shown(), (V{"abba.mid", "unknown.mid"}));

    // Only the duplicates dialog makes the marked rows selected.
    QObject duplicates;
    // Only the address counts: SelComboChange compares its sender with this pointer, so a bare
    // QObject can play the dialog.
    w->DuplicatesDialog = &duplicates;
    w->SelComboChange(&duplicates);
    // Row 0, because the sort by name has moved the marked abba.mid to the top.
    EXPECT_EQ(w->SelectedRows(), (std::vector<int>{0}));
    // The local object dies at the end of the test, before TearDown closes the window, so the
    // pointer must not outlast it.
    w->DuplicatesDialog = nullptr;
}

TEST_F(Browser, StatusLineTellsWhatIsSelected)
{
    EXPECT_EQ(w->pnlHint->text().toStdString(), "0 Files (0 Bytes) Selected");
    EXPECT_FALSE(w->EArtist->isEnabled());
    w->FileList->setCurrentIndex(w->FileModel->index(0, 0));
    EXPECT_EQ(w->pnlHint->text().toStdString(), "/music/pop/abba.mid (100000 Bytes) Selected");
    EXPECT_EQ(w->EArtist->text().toStdString(), "ABBA");
    EXPECT_TRUE(w->EArtist->isEnabled());
    w->miSelectAllClick();
    // The sizes add up to 341241 bytes; divided by 1024 that is 333.2, and the fraction is
    // dropped.
    EXPECT_EQ(w->pnlHint->text().toStdString(), "6 Files (333 KBytes) Selected");
    // With several rows selected the edit field shows no single record's artist.
    EXPECT_TRUE(w->EArtist->text().isEmpty());
    EXPECT_EQ(w->SelectedRows(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Rows picked one by one and in overlapping runs count once each.
    QItemSelectionModel* sel = w->FileList->selectionModel();
    // Spans columns 0 to 11, the full width, so that each range covers whole rows.
    auto rows = [&](int top, int bottom) {
        return QItemSelection(w->FileModel->index(top, 0), w->FileModel->index(bottom, 11));
    };
    // The three ranges name rows 4, 0 to 2 and 1 again. Row 1 must count once: 301234 bytes make
    // 294 KBytes, whereas counting it twice would give five files and a larger sum.
    sel->select(rows(4, 4), QItemSelectionModel::ClearAndSelect);
    sel->select(rows(0, 2), QItemSelectionModel::Select);
    sel->select(rows(1, 1), QItemSelectionModel::Select);
    EXPECT_EQ(w->SelectedRows(), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(w->pnlHint->text().toStdString(), "4 Files (294 KBytes) Selected");

    // Units change with the sum and are always cut, not rounded: 300000 / 1024 is 292.97 and shows
    // 292, 6000000 / 1048576 is 5.7 and shows 5, while 250000 is still given in bytes. The LL in
    // the last case keeps the product itself from overflowing an int.
    struct Case {
        std::int64_t count, bytes;
        const char* text;
    } cases[] = {
        {3, 300000, "3 Files (292 KBytes) Selected"},
        {2, 250000, "2 Files (250000 Bytes) Selected"},
        {9, 6000000, "9 Files (5 MBytes) Selected"},
        {70000, 70000LL * 100000, "70000 Files (6675 MBytes) Selected"}, // beyond 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionText(c.count, c.bytes), c.text);
}

TEST_F(Browser, CellsShowTheRecordsFields)
{
    const TMidiFile& queen = *w->Database[3];
    const TMidiFile& unknown = *w->Database[4];
    EXPECT_EQ(CellText(queen, 7).toStdString(), "--:--");
    // 125 seconds are 2 minutes and 5 seconds; the seconds are padded to two digits.
    EXPECT_EQ(CellText(unknown, 7).toStdString(), "2:05");
    EXPECT_EQ(CellText(queen, 8).toStdString(), "SK");
    EXPECT_EQ(CellText(queen, 9).toStdString(), "???"); // no file date
    EXPECT_EQ(CellText(queen, 2).toStdString(), "40000");
    // Masked, because the role's value may carry a vertical alignment as well.
    EXPECT_EQ(w->FileModel->data(w->FileModel->index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
              Qt::AlignRight);
}

TEST_F(Browser, ScrollBarAndHeaderKeepTheColumnWidths)
{
    // The scroll bar counts columns, not pixels: at 3, columns 0 to 2 are hidden and the header
    // starts with column 3.
    w->FileScroll->setValue(3);
    QHeaderView* header = w->FileList->header();
    EXPECT_TRUE(header->isSectionHidden(2));
    EXPECT_EQ(header->visualIndexAt(1), 3); // the header begins with "Artist"
    header->resizeSection(5, 80);
    // A width dragged in the header is stored in ColWidths at once, and it must still hold after
    // scrolling has hidden and shown columns.
    EXPECT_EQ(w->ColWidths[5], 80);
    w->FileScroll->setValue(0);
    EXPECT_FALSE(header->isSectionHidden(0));
    EXPECT_EQ(header->sectionSize(5), 80);
}

TEST_F(Browser, HeaderCaptionsAreCutWithDotsToTheSectionWidthLessFour)
{
    // Five pixels a character.
    struct Fixed : TTextMeasure {
        int TextWidth(std::string_view t) const override { return int(t.size()) * 5; }
    } fixed;
    // Four pixels are set aside first. Width 43 leaves 39: "Filen..." would need 40, so "File..."
    // with 35 is taken. Width 10 leaves only 6, yet one letter and the dots remain although they
    // need 20.
    struct Case {
        int column, width;
        const char* caption;
    } cases[] = {
        {0, 44, "Filename"}, // 40 pixels: fits exactly
        {0, 43, "File..."},
        {8, 30, "Type"},
        {3, 10, "A..."}, // at least one character stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeaderCaption(c.column, fixed, c.width), c.caption) << c.width;

    // The header draws them with its own font, bold for the sort column.
    auto* header = dynamic_cast<FileListHeader*>(w->FileList->header());
    ASSERT_NE(header, nullptr);
    header->resizeSection(0, 34);
    const QString cut = header->Caption(0);
    EXPECT_TRUE(cut.endsWith("...")) << cut.toStdString();
    // Section width 34 less the four pixels.
    EXPECT_LE(QFontMetrics(header->font()).horizontalAdvance(cut), 30);
    header->resizeSection(0, 200);
    EXPECT_EQ(header->Caption(0).toStdString(), "Filename");
    // Makes column 1 the sort column, so its caption has to be measured in bold; measured in the
    // normal font, a caption could come out wider than the 26 pixels left of 30.
    w->HeaderSectionClick(1);
    header->resizeSection(1, 30);
    QFont bold = header->font();
    bold.setBold(true);
    EXPECT_LE(QFontMetrics(bold).horizontalAdvance(header->Caption(1)), 26);
}

TEST_F(Browser, ViewsShareTheRowsAndTheSelection)
{
    w->miViewListClick();
    EXPECT_TRUE(w->miViewList->isChecked());
    EXPECT_FALSE(w->miViewDetails->isChecked());
    EXPECT_TRUE(w->FileListIcons->isVisible());
    EXPECT_FALSE(w->FileScroll->isVisible());
    // Selects through the icon view's own selection model; SelectedRows has to report it now and
    // again after the switch back to details.
    w->FileListIcons->selectionModel()->select(w->FileModel->index(1, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(w->SelectedRows(), (std::vector<int>{1}));
    w->miViewDetailsClick();
    EXPECT_TRUE(w->FileList->isVisible());
    EXPECT_EQ(w->SelectedRows(), (std::vector<int>{1}));
}

TEST_F(Browser, PopupItemsFollowTheSelection)
{
    auto enabled = [&](const char* text) {
        for (QAction* a : w->FilePopup->actions())
            if (a->text() == text)
                return a->isEnabled();
        // A misspelt caption is reported as a failure; otherwise the false returned here would
        // satisfy an EXPECT_FALSE unnoticed.
        ADD_FAILURE() << text;
        return false;
    };
    // The items are brought up to date by the mouse press, so it is repeated after every change of
    // the selection. Playing needs at least one row, renaming exactly one: none and six both leave
    // it disabled.
    w->FileListMouseDown();
    EXPECT_FALSE(enabled("&Play"));
    EXPECT_FALSE(enabled("Rena&me"));
    w->FileList->selectAll();
    w->FileListMouseDown();
    EXPECT_TRUE(enabled("&Play"));
    EXPECT_FALSE(enabled("Rena&me"));
    w->FileList->selectionModel()->select(w->FileModel->index(2, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w->FileListMouseDown();
    EXPECT_TRUE(enabled("Rena&me"));
}

TEST_F(Browser, SelectorListsFollowTheCatalogue)
{
    w->SelCombo->setCurrentIndex(skMakers);
    w->SelComboChange(nullptr);
    // No SelComboChange follows: the visible list must pick up the new name by itself, in sorted
    // place below the bracketed line.
    w->Makers.AddSorted("Anvil");
    EXPECT_EQ(SelectorValues(), (V{"[Unknown]", "Anvil", "Cakewalk", "Voyetra"}));
    w->Artists.AddSorted("Blondie"); // not shown: nothing visible changes
    EXPECT_EQ(SelectorValues(), (V{"[Unknown]", "Anvil", "Cakewalk", "Voyetra"}));
}

TEST_F(Browser, ScreenshotOfTheMainWindow)
{
    // Kept in the build folder for a look by eye.
    w->resize(980, 520);
    for (std::size_t i = 0; i < w->Database.size(); ++i) {
        // Packed file date: years since 1980 from bit 25, month from bit 21, day from bit 16, hour
        // from bit 11, minute from bit 5. The index varies year, day and minute, so each row shows
        // a different date. The shifts are done unsigned and converted at the end.
        w->Database[i]->Date = static_cast<std::int32_t>(((16u + i) << 25) | (3u << 21) | ((10u + i) << 16) |
                                                         (14u << 11) | ((5u * i) << 5));
        w->Database[i]->Added = static_cast<std::int32_t>((46u << 25) | (12u << 21) | (21u << 16) | (9u << 11));
    }
    w->FileList->setCurrentIndex(w->FileModel->index(1, 0));
    // Select without Clear adds row 2 to the current row 1, so the picture shows a selection of
    // two.
    w->FileList->selectionModel()->select(w->FileModel->index(2, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (int c = 0; c < 12; ++c)
        w->FileList->header()->resizeSection(c, QList<int>{110, 90, 60, 80, 120, 110, 70, 50, 50, 120, 120, 50}[c]);
    // Lets the new widths and the selection be laid out before the window is grabbed.
    QApplication::processEvents();
    const QString out = QCoreApplication::applicationDirPath() + "/../screenshot-main.png";
    const QImage image = w->grab().toImage();
    EXPECT_FALSE(image.isNull());
    image.save(QDir::cleanPath(out));
    w->miViewListClick();
    QApplication::processEvents();
    w->grab().save(QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../screenshot-list.png"));
}

} // namespace
} // namespace tcr::test
