/*
 * Runs the two duplicate searches, FindDuplicates and FindDuplicatesPairwise, on small
 * hand-written catalogues and on random ones. A search takes a catalogue, a criterion and an
 * optional progress object, and returns pointers into the catalogue while it sets or clears
 * mfMarked in the records themselves. The tests turn that result into texts with Shown and compare
 * the progress calls kept by Recorder. Since the marks live in the records, a result has to be
 * read before the next search runs on the same catalogue.
 */
#include "catalogue/Duplicates.h"

#include <gtest/gtest.h>
#include <random>

using namespace tcr;

namespace {

struct Rec {
    const char* path;
    const char* name;
    int size;
    const char* artist;
    const char* title;
};

// The list owns the records and the searches return plain pointers to them, so the list must
// outlive every result taken from it.
TMidiFileList Catalogue(std::initializer_list<Rec> recs)
{
    TMidiFileList list;
    for (const Rec& r : recs) {
        auto m = std::make_unique<TMidiFile>();
        m->Init();
        m->Path = r.path;
        m->Name = r.name;
        m->Size = r.size;
        m->Artist = r.artist;
        m->Title = r.title;
        list.push_back(std::move(m));
    }
    return list;
}

// The results as "path/name" texts, with "*" after a marked record.
std::vector<std::string> Shown(const std::vector<TMidiFile*>& found)
{
    // The mark is read from the record now, not from the time of the search.
    std::vector<std::string> out;
    for (const TMidiFile* r : found)
        out.push_back(r->Path + "/" + r->Name + (r->Flags & mfMarked ? "*" : ""));
    return out;
}

// Records every report, and stops at a chosen visit.
class Recorder : public TDupProgress {
public:
    // The default of -1 equals no size of visits, so such a recorder lets the search run to its
    // end.
    explicit Recorder(int stopAtVisit = -1) : stopAt_(stopAtVisit) {}
    bool Visit(int index) override
    {
        // A refused visit is not stored: with stopAt_ 1 the first index is kept, the second call
        // returns false and visits still holds one entry.
        if (int(visits.size()) == stopAt_)
            return false;
        visits.push_back(index);
        return true;
    }
    // Stores how many visits were accepted before the step, which fixes the order of Visit and
    // Step calls and not just their number.
    void Step() override { steps.push_back(int(visits.size())); }
    void Found(int count) override { counts.push_back(count); }
    std::vector<int> visits, steps, counts;

private:
    int stopAt_;
};

} // namespace

TEST(Duplicates, EachCriterionGroupsEqualRecordsAfterTheirEarliest)
{
    const TMidiFileList db = Catalogue({
        {"/a", "song.mid", 100, "ABBA", "SOS"},
        {"/b", "other.mid", 100, "", "SOS"},
        {"/c", "song.mid", 200, "ABBA", "SOS"},
        {"/d", "Song.mid", 100, "abba", "SOS"},
        {"/e", "other.mid", 100, "", "SOS"},
        {"/f", "song.mid", 100, "ABBA", ""},
    });
    // Groups come in the order of their first record, and that record stays unmarked. By name, /a
    // leads /c and /f, then /b leads /e. With the size added, /c drops out because 200 differs
    // from 100.
    const struct {
        TDupCriterion criterion;
        std::vector<std::string> found;
    } cases[] = {
        // Case counts: Song.mid is no duplicate of song.mid.
        {TDupCriterion::Filename, {"/a/song.mid", "/c/song.mid*", "/f/song.mid*", "/b/other.mid", "/e/other.mid*"}},
        // Equal names with other sizes are not duplicates.
        {TDupCriterion::FilenameAndSize, {"/a/song.mid", "/f/song.mid*", "/b/other.mid", "/e/other.mid*"}},
        // Records without an artist (or a title) are never duplicates.
        {TDupCriterion::ArtistAndTitle, {"/a/song.mid", "/c/song.mid*"}},
    };
    for (const auto& c : cases) {
        // Both searches use the same records, so the second starts with the marks of the first and
        // must still give the same texts.
        for (auto find : {FindDuplicates, FindDuplicatesPairwise}) {
            Recorder rec;
            const TDupResult r = find(db, c.criterion, &rec);
            EXPECT_EQ(Shown(r.Found), c.found) << int(c.criterion);
            EXPECT_FALSE(r.Stopped);
            // The counter follows every record added.
            ASSERT_FALSE(rec.counts.empty());
            // The count includes the unmarked leader of each group: the Filename case ends at 5,
            // for groups of three and two.
            EXPECT_EQ(rec.counts.back(), int(c.found.size()));
        }
    }
}

TEST(Duplicates, OldMarksAreClearedAndSmallCataloguesFindNothing)
{
    TMidiFileList db = Catalogue({{"/a", "x.mid", 1, "", ""}, {"/b", "y.mid", 1, "", ""}});
    // mfGM is set beside the mark to show that clearing takes away the mark alone.
    for (auto& r : db)
        r->Flags |= mfMarked | mfGM;
    const TDupResult r = FindDuplicates(db, TDupCriterion::Filename, nullptr);
    EXPECT_TRUE(r.Found.empty());
    for (auto& rec : db)
        EXPECT_EQ(rec->Flags, mfGM);
    // A record is visited to look for partners after it, so with none or one there is nothing to
    // visit.
    for (int n : {0, 1}) {
        TMidiFileList small = Catalogue({{"/a", "x.mid", 1, "", ""}});
        small.resize(std::size_t(n));
        Recorder rec;
        EXPECT_TRUE(FindDuplicates(small, TDupCriterion::Filename, &rec).Found.empty());
        EXPECT_TRUE(rec.visits.empty());
    }
}

TEST(Duplicates, StoppingKeepsTheGroupsFoundSoFar)
{
    const TMidiFileList db = Catalogue({
        {"/a", "one.mid", 1, "", ""},
        {"/b", "two.mid", 1, "", ""},
        {"/c", "one.mid", 1, "", ""},
        {"/d", "two.mid", 1, "", ""},
        {"/e", "three.mid", 1, "", ""},
    });
    // The second visit (record /b) is refused: only the first group.
    Recorder rec(1);
    // /a is visited and brings in /c. The pair /b and /d exists but is not reported, as its
    // leader's visit is refused.
    const TDupResult r = FindDuplicates(db, TDupCriterion::Filename, &rec);
    EXPECT_TRUE(r.Stopped);
    EXPECT_EQ(Shown(r.Found), (std::vector<std::string>{"/a/one.mid", "/c/one.mid*"}));
}

// The hashed search gives what comparing every pair gives: the same groups
// in the same order, the same marks, and the same visits, steps and counts,
// also when it is stopped part of the way.
TEST(Duplicates, HashedSearchMatchesThePairwiseSearchOnRandomCatalogues)
{
    // The fixed seed and plain remainders give the same catalogues on each run, so a failing round
    // can be repeated.
    std::mt19937 rnd(95);
    const char* names[] = {"a.mid", "A.mid", "b.mid", "c.kar", "d.mid", "e.mid", "f.mid"};
    const char* texts[] = {"", "x", "X", "y", "z"};
    for (int round = 0; round < 60; ++round) {
        // Up to 39 records in the first 40 rounds and up to 399 after them, which also reaches
        // catalogues above 200, where progress is reported in larger steps.
        const int n = int(rnd() % (round < 40 ? 40 : 400));
        TMidiFileList a, b;
        for (int i = 0; i < n; ++i) {
            auto m = std::make_unique<TMidiFile>();
            m->Name = names[rnd() % 7];
            // The index makes each path unique, so Shown tells records with equal names apart.
            m->Path = "/p" + std::to_string(i);
            m->Size = int(rnd() % 3);
            m->Artist = texts[rnd() % 5];
            m->Title = texts[rnd() % 5];
            // Random flags include old marks, which both searches have to clear alike.
            m->Flags = std::uint8_t(rnd() % 256);
            // The copy must come before the move, which leaves m empty. Each search needs its own
            // records because it writes marks into them.
            b.push_back(std::make_unique<TMidiFile>(*m));
            a.push_back(std::move(m));
        }
        // Every third round stops after 0 to 9 visits; 0 refuses the very first one.
        const int stopAt = round % 3 == 0 ? int(rnd() % 10) : -1;
        for (TDupCriterion c : {TDupCriterion::Filename, TDupCriterion::FilenameAndSize, TDupCriterion::ArtistAndTitle}) {
            Recorder ra(stopAt), rb(stopAt);
            const TDupResult x = FindDuplicates(a, c, &ra);
            const TDupResult y = FindDuplicatesPairwise(b, c, &rb);
            ASSERT_EQ(Shown(x.Found), Shown(y.Found)) << "round " << round << " criterion " << int(c);
            EXPECT_EQ(x.Stopped, y.Stopped);
            EXPECT_EQ(ra.visits, rb.visits);
            EXPECT_EQ(ra.steps, rb.steps);
            EXPECT_EQ(ra.counts, rb.counts);
            // The whole flag byte is compared, so a change to a bit other than the mark would show
            // as well.
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(a[std::size_t(i)]->Flags, b[std::size_t(i)]->Flags) << "record " << i;
        }
    }
}

TEST(Duplicates, ProgressStepsEveryRecordUpTo200AndEvery100Above)
{
    EXPECT_EQ(DupProgressStep(0), 1);
    EXPECT_EQ(DupProgressStep(200), 1);
    EXPECT_EQ(DupProgressStep(201), 100);
    TMidiFileList db;
    // All names differ, so no group forms and the visits and steps depend on the count alone.
    for (int i = 0; i < 250; ++i) {
        auto m = std::make_unique<TMidiFile>();
        m->Name = std::to_string(i);
        db.push_back(std::move(m));
    }
    Recorder rec;
    FindDuplicates(db, TDupCriterion::Filename, &rec);
    EXPECT_EQ(rec.visits.size(), 249u); // every record but the last
    // With a step of 100 the indexes 0, 100 and 200 report. Each number is one higher because the
    // visit is stored before its step.
    EXPECT_EQ(rec.steps, (std::vector<int>{1, 101, 201}));
}
