/*
 * Checks a string list whose first HeadCount entries stand outside the sorted part. AddSorted
 * trims a text, drops it if it is blank or already present, and otherwise inserts it where
 * FindSorted's search points. The tests compare that search with a plain walk, then mix it with
 * the ordinary list operations.
 */
#include "catalogue/MyStringList.h"
#include "platform/core/Text.h"

#include <gtest/gtest.h>
#include <random>

using namespace tcr;

TEST(MyStringList, AddSortedKeepsTrimmedUniqueOrder)
{
    TMyStringList l;
    EXPECT_EQ(l.HeadCount, 0);
    l.AddSorted("  abba  ");
    l.AddSorted("ABBA");
    l.AddSorted("");
    l.AddSorted(" \t ");
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l[0], "abba"); // the first written form stays
    l.AddSorted("beatles");
    l.AddSorted("Cher");
    l.AddSorted("ab");
    EXPECT_EQ(l.Text(), "ab\r\nabba\r\nbeatles\r\nCher\r\n");
    int at;
    EXPECT_TRUE(l.FindSorted(at, "BEATLES"));
    EXPECT_EQ(at, 2);
    EXPECT_FALSE(l.FindSorted(at, "zz"));
    // For a missing text the index is where it would be inserted; behind all four entries that is
    // 4, equal to Count.
    EXPECT_EQ(at, 4);
}

TEST(MyStringList, HeadsAreNeitherSearchedNorCompared)
{
    TMyStringList l;
    l.HeadCount = 2;
    l.Add("[Unknown]");
    l.Add("[Title Known]");
    l.AddSorted("abba");
    EXPECT_EQ(l[2], "abba");
    l.AddSorted("[Unknown]");
    ASSERT_EQ(l.Count(), 4);
    // It equals the first head but is still added, since the search starts at HeadCount. It lands
    // behind "abba" because letters compare as capitals, which come before the bracket.
    EXPECT_EQ(l[3], "[Unknown]");
}

TEST(MyStringList, HalvingSearchAgreesWithTheLinearWalk)
{
    // The linear walk of the original: first entry not smaller than S.
    auto linear = [](const TMyStringList& l, const std::string& s, int& index) {
        for (index = l.HeadCount; index < l.Count(); ++index) {
            const int c = CompareText(s, l[index]);
            if (c == 0)
                return true;
            if (c < 0)
                return false;
        }
        return false;
    };
    std::mt19937 random(7);
    const std::string letters = "aAbB[_z\xE9 ";
    TMyStringList l;
    l.HeadCount = 1;
    l.Add("[Unknown]");
    for (int i = 0; i < 2000; ++i) {
        std::string s;
        // Counting down to 0 inclusive gives one to four characters; a text of blanks alone is
        // searched for but not added.
        for (int k = int(random() % 4); k >= 0; --k)
            s += letters[random() % letters.size()];
        int a = -1, b = -1;
        const bool fa = l.FindSorted(a, s), fb = linear(l, s, b);
        ASSERT_EQ(fa, fb) << s;
        ASSERT_EQ(a, b) << s;
        l.AddSorted(s);
    }
    // Starts at 2 because entry 0 is a head and has no order relative to entry 1. Strictly less
    // also rules out duplicates.
    for (int i = 2; i < l.Count(); ++i)
        EXPECT_LT(CompareText(l[i - 1], l[i]), 0);
}

TEST(MyStringList, EntriesAddedAreSeenByEveryOperationAndCopy)
{
    TMyStringList l;
    l.HeadCount = 1;
    l.Add("[Unknown]");
    l.AddSorted("b");
    l.AddSorted("a");
    // Read, copied and changed right after adding.
    TStringList copy;
    copy.Assign(l);
    EXPECT_EQ(copy.Text(), "[Unknown]\r\na\r\nb\r\n");
    TMyStringList copy2 = l;
    EXPECT_EQ(copy2.Text(), l.Text());
    l.AddSorted("c");
    EXPECT_EQ(l.IndexOf("C"), 3);
    l.AddSorted("c");
    l.Delete(3);      // the list forgets "c"...
    l.AddSorted("c"); // ...so it is added again
    EXPECT_EQ(l.Count(), 4);
    l.Clear();
    l.AddSorted("c");
    EXPECT_EQ(l.Text(), "c\r\n");
    l.AddSorted("d");
    l.Add("tail");    // a plain Add goes behind what AddSorted put in place
    EXPECT_EQ(l.Text(), "c\r\nd\r\ntail\r\n");
    // Raising HeadCount to 3 turns c, d and tail into heads, so the sorted part is empty and
    // begins at index 3.
    l.HeadCount = 3;
    l.AddSorted("c"); // "c" is now a head: not searched, added again
    EXPECT_EQ(l.Text(), "c\r\nd\r\ntail\r\nc\r\n");
}
