// The main window's catalogue owner: after Delete Reference and after
// another database is opened, nothing in the window points at a freed
// record (run under AddressSanitizer, a stale pointer fails at once).
#include "AppFixture.h"

#include "app/Browser.h"

#include <QComboBox>
#include <QTreeView>

namespace tcr::test {
namespace {

class CatalogueOwner : public AppTest {};

TEST_F(CatalogueOwner, NothingPointsAtAFreedRecordAfterDeleteReferenceOrOpen)
{
    const std::string db = ProgramFile("songs.dat");
    WriteDatabase(db, SmallCatalogue());
    auto w = Start({QString::fromStdString(db)});
    ASSERT_EQ(w->Database.size(), 6u);
    TMidiFile* abba = w->Database[0].get();
    TMidiFile* queen = w->Database[3].get();
    TMidiFile* plain = w->Database[5].get();
    w->FindResults = {abba, queen, plain};
    w->CurrentSong = queen;
    w->SelCombo->setCurrentIndex(skFindResult);
    w->SelComboChange(nullptr);
    ASSERT_EQ(Names(w->Rows()), (std::vector<std::string>{"abba.mid", "queen.mid", "plain.mid"}));

    // Delete Reference of two rows.
    EXPECT_EQ(w->Catalogue.DeleteReferences({queen, plain}), 2u);
    EXPECT_EQ(w->Database.size(), 4u);
    EXPECT_EQ(Names(w->Rows()), (std::vector<std::string>{"abba.mid"}));
    EXPECT_EQ(Names(w->FindResults), (std::vector<std::string>{"abba.mid"}));
    EXPECT_EQ(w->CurrentSong, nullptr);
    w->FileList->grab(); // paints every row from its record
    w->UpdateStatus();

    // Another database opened: every reference to the old records goes.
    const std::string other = ProgramFile("other.dat");
    WriteDatabase(other, {SmallCatalogue()[1], SmallCatalogue()[4]});
    w->CurrentSong = abba;
    EXPECT_TRUE(w->Catalogue.Load(
        [&](RecordList& records) { return LoadDatabase(nullptr, other, records, 100, nullptr); }));
    EXPECT_TRUE(w->Rows().empty());
    EXPECT_TRUE(w->FindResults.empty());
    EXPECT_EQ(w->CurrentSong, nullptr);
    w->FileList->grab();
    w->SelCombo->setCurrentIndex(skAll);
    w->SelComboChange(nullptr);
    EXPECT_EQ(Names(w->Rows()), (std::vector<std::string>{"cher.mid", "unknown.mid"}));

    // Quitting frees the rest the same way.
    w->FindResults = {w->Database[1].get()};
    w->QuitNoSave = true;
    EXPECT_TRUE(w->close());
    w.reset();
}

} // namespace
} // namespace tcr::test
