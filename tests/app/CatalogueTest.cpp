// The catalogue owner: every list that refers to records is told before a
// record is freed, and keeps nothing that points at it.
#include "app/Catalogue.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tcr::test {
namespace {

std::unique_ptr<TMidiFile> Record(const char* name)
{
    auto r = std::make_unique<TMidiFile>();
    r->Init();
    r->Name = name;
    return r;
}

// Reads every record the list refers to: under AddressSanitizer a freed
// record fails here.
template <class List> std::vector<std::string> Names(const List& list)
{
    std::vector<std::string> out;
    for (const auto& r : list)
        out.push_back(r->Name);
    return out;
}

using Names_ = std::vector<std::string>;

TEST(Catalogue, DeleteReferencesDetachesEveryLinkBeforeTheRecordsGo)
{
    TCatalogue catalogue;
    std::vector<TMidiFile*> r;
    for (const char* name : {"a.mid", "b.mid", "c.mid", "d.mid"})
        r.push_back(catalogue.Add(Record(name)));
    RecordRefs found = {r[3], r[1], r[0]};
    TMidiFile* current = r[1];
    TMidiFile* other = r[2];
    TRecordLink foundLink = catalogue.Track(found);
    TRecordLink currentLink = catalogue.Track(current);
    TRecordLink otherLink = catalogue.Track(other);
    // Told while the records still live.
    Names_ told;
    TRecordLink watcher(catalogue, [&](const TRecordSet& freed) {
        for (const auto& rec : catalogue.Records())
            if (freed.Contains(rec.get()))
                told.push_back(rec->Name);
    });

    TMidiFile stranger; // not the catalogue's: ignored
    EXPECT_EQ(catalogue.DeleteReferences({r[3], &stranger, r[1], r[3]}), 2u);
    EXPECT_EQ(told, (Names_{"b.mid", "d.mid"}));
    EXPECT_EQ(Names(found), (Names_{"a.mid"}));
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(other, r[2]);
    EXPECT_EQ(Names(catalogue.Records()), (Names_{"a.mid", "c.mid"}));
    EXPECT_EQ(catalogue.DeleteReferences({&stranger}), 0u);
}

TEST(Catalogue, ReplaceLoadAndTheEndDetachEveryLinkAndLinksMayOutliveIt)
{
    auto catalogue = std::make_unique<TCatalogue>();
    RecordRefs found = {catalogue->Add(Record("a.mid")), catalogue->Add(Record("b.mid"))};
    TMidiFile* current = found[1];
    TRecordLink moved;
    {
        TRecordLink first = catalogue->Track(found);
        moved = std::move(first); // the registration goes with the move
    }
    int releasedCalls = 0;
    {
        TRecordLink released(*catalogue, [&](const TRecordSet&) { ++releasedCalls; });
    }
    TRecordLink currentLink = catalogue->Track(current);

    RecordList opened;
    opened.push_back(Record("x.mid"));
    catalogue->Replace(std::move(opened));
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(releasedCalls, 0);
    EXPECT_EQ(Names(catalogue->Records()), (Names_{"x.mid"}));

    // A load that stops part-way keeps what it read and says so.
    found = {catalogue->Records()[0].get()};
    EXPECT_FALSE(catalogue->Load([](RecordList& records) {
        EXPECT_TRUE(records.empty());
        records.push_back(Record("y.mid"));
        return false;
    }));
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(Names(catalogue->Records()), (Names_{"y.mid"}));

    // Quitting: the records go, every link is told and then let go.
    found = {catalogue->Records()[0].get()};
    current = found[0];
    catalogue.reset();
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(current, nullptr);
    EXPECT_FALSE(moved.Attached());
    EXPECT_FALSE(currentLink.Attached());
}

} // namespace
} // namespace tcr::test
