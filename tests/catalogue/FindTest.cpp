/*
 * Builds a catalogue of three records and asks FindRecords for a text in one field at a time or in
 * all of them joined. The names found are compared in catalogue order, so both the choice of
 * records and their order are checked.
 */
#include "catalogue/Find.h"

#include <gtest/gtest.h>

using namespace tcr;

TEST(Find, EachFieldIsSearchedAsTheFindCommandDescribesIt)
{
    TMidiFileList db;
    // Arguments follow the order path, name, artist, title, maker, comment. The list takes over
    // the record at the end, so nothing may use m after the push.
    auto add = [&](const char* path, const char* name, const char* artist, const char* title, const char* maker,
                   const char* comment) {
        auto m = std::make_unique<TMidiFile>();
        m->Path = path;
        m->Name = name;
        m->Artist = artist;
        m->Title = title;
        m->Maker = maker;
        m->Comment = comment;
        db.push_back(std::move(m));
    };
    add("/music/Sixties", "HELP.MID", "Beatles", "Help!", "Cakewalk", "live");
    add("/music/pop", "waterloo.mid", "ABBA", "Waterloo", "Voyetra", "");
    add("/music/pop", "yesterday.mid", "The Beatles", "Yesterday", "", "Live at the BBC");
    // The search text is lowered in all cases, while the fields are lowered only in part. In the
    // joined text, HELP.MID keeps its capitals and cannot match help.mid, but Filename and
    // Directory compare without case. The text mid/mu shows that the folder follows the name
    // directly, and misses HELP.MID for the same reason.
    const struct {
        TFindField field;
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        // The text is lowered: BEATLES finds both Beatles records.
        {TFindField::AnyField, "BEATLES", {"HELP.MID", "yesterday.mid"}},
        // Name and folder stay as stored in "Any Field".
        {TFindField::AnyField, "help.mid", {}},
        {TFindField::Filename, "help.mid", {"HELP.MID"}},
        {TFindField::AnyField, "Sixties", {}},
        {TFindField::Directory, "sixt", {"HELP.MID"}},
        {TFindField::Directory, "/music/pop", {"waterloo.mid", "yesterday.mid"}},
        // "Any Field" joins the fields without separators.
        {TFindField::AnyField, "mid/mu", {"waterloo.mid", "yesterday.mid"}},
        {TFindField::AnyField, "beatleshelp", {"HELP.MID"}},
        {TFindField::Artist, "abba", {"waterloo.mid"}},
        {TFindField::Title, "yes", {"yesterday.mid"}},
        {TFindField::Maker, "CAKE", {"HELP.MID"}},
        {TFindField::Comment, "live", {"HELP.MID", "yesterday.mid"}},
        {TFindField::Comment, "bbc", {"yesterday.mid"}},
        // An empty text is found nowhere, a longer one than any field neither.
        {TFindField::AnyField, "", {}},
        {TFindField::Title, "a title much longer than any of the titles", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        // The pointers belong to db, which stays unchanged while they are read.
        for (const TMidiFile* r : FindRecords(db, c.field, c.text))
            names.push_back(r->Name);
        EXPECT_EQ(names, c.names) << int(c.field) << " " << c.text;
    }
}
