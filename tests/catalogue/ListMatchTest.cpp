#include "catalogue/ListMatch.h"

#include <gtest/gtest.h>
#include <random>

using namespace tcr;

namespace {

TMidiFileList Catalogue(std::initializer_list<const char*> names)
{
    TMidiFileList list;
    int i = 0;
    for (const char* n : names) {
        auto m = std::make_unique<TMidiFile>();
        m->Path = "/p" + std::to_string(i++);
        m->Name = n;
        m->Artist = "old artist";
        m->Title = "old title";
        list.push_back(std::move(m));
    }
    return list;
}

std::vector<std::string> Paths(const std::vector<TMidiFile*>& found)
{
    std::vector<std::string> out;
    for (const TMidiFile* r : found)
        out.push_back(r->Path);
    return out;
}

// Stops before the line with the chosen index; remembers what it saw.
class StopAt : public TMatchProgress {
public:
    explicit StopAt(int index) : index_(index) {}
    bool Line(int index, int matched) override
    {
        seen.push_back({index, matched});
        return index != index_;
    }
    std::vector<std::pair<int, int>> seen;

private:
    int index_;
};

} // namespace

TEST(ListMatch, LinesEndAtCrLfLfOrCrAndBlankLinesAreDropped)
{
    EXPECT_EQ(ReadListLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // A list written with CR alone is as many lines as it has CRs.
    EXPECT_EQ(ReadListLines("one\rtwo\r\rthree\r"), (std::vector<std::string>{"one", "two", "three"}));
    // Blank lines (blanks and control characters) go; kept lines stay untrimmed.
    EXPECT_EQ(ReadListLines("\r\n  \t \r\n x \r\n\n\x1a"), std::vector<std::string>{" x "});
    EXPECT_TRUE(ReadListLines("").empty());
    // Windows-1252 bytes stay as they are.
    EXPECT_EQ(ReadListLines("caf\xe9\r\n"), std::vector<std::string>{"caf\xe9"});
}

TEST(ListMatch, LinesSplitAtQualifierDelimiterQualifier)
{
    const struct {
        const char* line;
        const char* qualifier;
        char delimiter;
        std::vector<std::string> fields;
    } cases[] = {
        {"\"a.mid\",\"ABBA\",\"SOS\"", "\"", ',', {"a.mid", "ABBA", "SOS"}},
        {"a.mid\tABBA\tSOS", "", '\t', {"a.mid", "ABBA", "SOS"}},
        // Fields are trimmed; empty fields count.
        {" a.mid \t\t SOS ", "", '\t', {"a.mid", "", "SOS"}},
        // A comma inside a quoted field stays; the separator is the joint.
        {"\"Say, hi\",\"x\"", "\"", ',', {"Say, hi", "x"}},
        // Without the closing qualifier the last character goes anyway.
        {"\"a.mid\",\"ABBA", "\"", ',', {"a.mid", "ABB"}},
        // A first character that is not the qualifier stays.
        {"a.mid\",\"b\"", "\"", ',', {"a.mid", "b"}},
        {"", "\"", ',', {""}},
        {"only", "", ';', {"only"}},
    };
    std::vector<std::string> fields{"stale"};
    for (const auto& c : cases) {
        SplitListLine(fields, c.line, c.qualifier, c.delimiter);
        EXPECT_EQ(fields, c.fields) << c.line;
    }
}

TEST(ListMatch, FileNameFieldMatchesOnItsNamePart)
{
    EXPECT_EQ(ListFileName("C:\\MIDI\\POP\\Song.mid"), "Song.mid");
    EXPECT_EQ(ListFileName("c:song.mid"), "song.mid");
    EXPECT_EQ(ListFileName("/music/pop/song.mid"), "song.mid");
    EXPECT_EQ(ListFileName("song.mid"), "song.mid");
    EXPECT_EQ(ListFileName("folder\\"), "");
}

TEST(ListMatch, PreviewShowsNoDataForMissingFieldsFromTheFirstRow)
{
    const std::vector<std::string> lines = {"Name\tArtist\tTitle", "a.mid\tA\tT", "b.mid\tB", "c.mid\tC\tT"};
    TListLayout layout;
    TListPreview p = PreviewList(lines, layout);
    ASSERT_EQ(p.Rows.size(), 4u);
    EXPECT_EQ(p.Rows[2], (std::array<std::string, 3>{"b.mid", "B", "#No Data"}));
    EXPECT_FALSE(p.Complete);
    // Columns in another order, and a first row past the header.
    layout.FileCol = 1;
    layout.ArtistCol = 0;
    layout.TitleCol = 0;
    layout.FirstRow = 2;
    p = PreviewList(lines, layout);
    ASSERT_EQ(p.Rows.size(), 3u);
    EXPECT_EQ(p.Rows[0], (std::array<std::string, 3>{"A", "a.mid", "a.mid"}));
    EXPECT_TRUE(p.Complete);
    // At most 20 rows; nothing from past the end, which leaves OK off.
    const std::vector<std::string> many(30, "x\ty\tz");
    EXPECT_EQ(PreviewList(many, TListLayout{}).Rows.size(), 20u);
    layout.FirstRow = 5;
    p = PreviewList(lines, layout);
    EXPECT_TRUE(p.Rows.empty());
    EXPECT_FALSE(p.Complete);
}

TEST(ListMatch, ImportGivesMatchedRecordsTheLinesArtistAndTitle)
{
    const TMidiFileList db = Catalogue({"song.mid", "other.mid", "SONG.MID", "caf\xe9.mid", "CAF\xc9.mid"});
    const std::string longTitle(45, 't');
    const std::vector<std::string> lines = {
        "\"Filename\",\"Artist\",\"Title\"",
        "\"C:\\POP\\Song.mid\",\"ABBA\",\"" + longTitle + "\"",
        "\"nothing.mid\",\"x\",\"y\"",
        "\"caf\xe9.mid\",\"\",\"Cafe\"",
        "\"song.mid\",\"ABBA again\",\"SOS\"",
    };
    TListLayout layout;
    layout.Qualifier = "\"";
    layout.Delimiter = ',';
    layout.FirstRow = 2;
    const TMatchResult r = CrossMatch(db, lines, layout, false, nullptr);
    EXPECT_FALSE(r.Failed || r.Stopped);
    // Names compare without the case of A-Z only (é and É differ); a line
    // finds every record of its name, and a record is found once per line.
    EXPECT_EQ(Paths(r.Found), (std::vector<std::string>{"/p0", "/p2", "/p3", "/p0", "/p2"}));
    EXPECT_EQ(r.Matched, 5);
    EXPECT_EQ(db[0]->Artist, "ABBA again");
    EXPECT_EQ(db[0]->Title, "SOS");
    EXPECT_EQ(db[3]->Artist, ""); // an empty field empties the text
    EXPECT_EQ(db[3]->Title, "Cafe");
    EXPECT_EQ(db[1]->Artist, "old artist");
    EXPECT_EQ(db[4]->Title, "old title");
    for (int i : {0, 2, 3})
        EXPECT_TRUE(db[std::size_t(i)]->Flags & mfUserTitle);
    EXPECT_FALSE(db[1]->Flags & mfUserTitle);

    // A title longer than 40 characters is cut.
    const TMidiFileList db2 = Catalogue({"song.mid"});
    layout.FirstRow = 1;
    CrossMatch(db2, {lines[1]}, layout, false, nullptr);
    EXPECT_EQ(db2[0]->Title, std::string(40, 't'));
}

TEST(ListMatch, FindModeOnlyFindsAndNeedsOnlyTheFileNameColumn)
{
    const TMidiFileList db = Catalogue({"a.mid", "b.mid"});
    const TMatchResult r = CrossMatch(db, {"a.mid", "b.mid\tB"}, TListLayout{}, true, nullptr);
    EXPECT_FALSE(r.Failed);
    EXPECT_EQ(Paths(r.Found), (std::vector<std::string>{"/p0", "/p1"}));
    EXPECT_EQ(db[1]->Artist, "old artist");
    EXPECT_TRUE(db[0]->Flags & mfUserTitle);
}

TEST(ListMatch, ALineLackingAUsedFieldEndsTheRunKeepingWhatWasMatched)
{
    TListLayout layout;
    layout.FileCol = 1;
    {
        // The file-name column is missing on the third line.
        const TMidiFileList db = Catalogue({"a.mid", "b.mid"});
        const TMatchResult r = CrossMatch(db, {"x\ta.mid\tA", "x\tnone.mid", "b.mid", "x\tb.mid\tB"}, layout, true,
                                          nullptr);
        EXPECT_TRUE(r.Failed);
        EXPECT_EQ(Paths(r.Found), std::vector<std::string>{"/p0"});
    }
    {
        // Import: a matching line without the title column. The record is
        // found and takes the artist before the run ends; a line without
        // a match needs no artist or title.
        layout = TListLayout{};
        const TMidiFileList db = Catalogue({"a.mid", "b.mid"});
        const TMatchResult r = CrossMatch(db, {"none.mid", "a.mid\tA", "b.mid\tB\tT"}, layout, false, nullptr);
        EXPECT_TRUE(r.Failed);
        EXPECT_EQ(Paths(r.Found), std::vector<std::string>{"/p0"});
        EXPECT_EQ(db[0]->Artist, "A");
        EXPECT_EQ(db[0]->Title, "old title");
        EXPECT_EQ(db[1]->Artist, "old artist");
    }
}

TEST(ListMatch, StoppingAndAFirstRowPastTheEndKeepTheCatalogueUsable)
{
    const TMidiFileList db = Catalogue({"a.mid", "b.mid", "c.mid"});
    const std::vector<std::string> lines = {"header", "a.mid", "b.mid", "c.mid"};
    TListLayout layout;
    layout.FirstRow = 2;
    StopAt stop(3);
    const TMatchResult r = CrossMatch(db, lines, layout, true, &stop);
    EXPECT_TRUE(r.Stopped);
    EXPECT_EQ(Paths(r.Found), (std::vector<std::string>{"/p0", "/p1"}));
    // Each line is announced with its index and the matches before it.
    EXPECT_EQ(stop.seen, (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {3, 2}}));

    layout.FirstRow = 9;
    const TMatchResult none = CrossMatch(db, lines, layout, true, nullptr);
    EXPECT_TRUE(none.Found.empty());
    EXPECT_FALSE(none.Failed || none.Stopped);
}

// The index by name gives what scanning the catalogue for every line gives.
TEST(ListMatch, IndexedMatchEqualsThePerLineScanOnRandomLists)
{
    std::mt19937 rnd(1995);
    const char* names[] = {"a.mid", "A.MID", "b.mid", "B.mid", "c.kar", "\xe9.mid", "\xc9.mid", "d.mid"};
    for (int round = 0; round < 40; ++round) {
        TMidiFileList x, y;
        const int n = int(rnd() % 30);
        for (int i = 0; i < n; ++i) {
            auto m = std::make_unique<TMidiFile>();
            m->Path = std::to_string(i);
            m->Name = names[rnd() % 8];
            y.push_back(std::make_unique<TMidiFile>(*m));
            x.push_back(std::move(m));
        }
        std::vector<std::string> lines;
        for (int i = int(rnd() % 30); i > 0; --i) {
            std::string l = std::string(rnd() % 2 ? "c:\\x\\" : "") + names[rnd() % 8];
            for (int f = int(rnd() % 3); f > 0; --f)
                l += "\t" + std::to_string(rnd() % 100);
            lines.push_back(l);
        }
        const bool findMode = rnd() % 2;
        const TMatchResult a = CrossMatch(x, lines, TListLayout{}, findMode, nullptr);
        const TMatchResult b = CrossMatchPerLine(y, lines, TListLayout{}, findMode, nullptr);
        EXPECT_EQ(Paths(a.Found), Paths(b.Found)) << round;
        EXPECT_EQ(a.Failed, b.Failed);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(x[std::size_t(i)]->Artist, y[std::size_t(i)]->Artist);
            EXPECT_EQ(x[std::size_t(i)]->Title, y[std::size_t(i)]->Title);
            EXPECT_EQ(x[std::size_t(i)]->Flags, y[std::size_t(i)]->Flags);
        }
    }
}
