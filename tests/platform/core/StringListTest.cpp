/*
 * Checks the string list from its plain operations to its sorted, text and name=value uses. Each
 * test builds its own list and goes through the public calls, so order matters only within a test,
 * where indexes shift with every insertion, exchange and deletion. The file test writes to a
 * temporary folder and reads the result back into a second list.
 */
#include "tests/support/TempDir.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringList.h"

#include <gtest/gtest.h>

using namespace tcr;

TEST(StringList, KeepsObjectsWithTheirTexts)
{
    TStringList l;
    int a = 1, b = 2;
    EXPECT_EQ(l.AddObject("one", &a), 0);
    EXPECT_EQ(l.Add("two"), 1);
    l.InsertObject(0, "zero", &b);
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l[0], "zero");
    EXPECT_EQ(l.ObjectAs<int>(0), &b);
    // The insertion at 0 moved "one" to index 1, and its object moved with it.
    EXPECT_EQ(l.ObjectAs<int>(1), &a);
    EXPECT_EQ(l.Objects(2), nullptr);
    l.Exchange(0, 2);
    EXPECT_EQ(l[0], "two");
    EXPECT_EQ(l.ObjectAs<int>(2), &b);
    EXPECT_EQ(l.IndexOf("ONE"), 1);
    EXPECT_EQ(l.IndexOf("none"), -1);
    EXPECT_EQ(l.IndexOfObject(&b), 2);
    l.Delete(1);
    EXPECT_EQ(l.Count(), 2);
    // The count is 2, so index 2 is the first one out of range.
    EXPECT_THROW(l.Strings(2), EStringListError);
    EXPECT_THROW(l.Delete(-1), EStringListError);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

TEST(StringList, SortedListsFindAndHandleDuplicates)
{
    TStringList l;
    l.SetSorted(true);
    for (const char* s : {"cher", "Abba", "beatles", "ABBA"})
        l.Add(s);
    ASSERT_EQ(l.Count(), 3); // dupIgnore by default, case ignored
    EXPECT_EQ(l[0], "Abba");
    EXPECT_EQ(l[2], "cher");
    int at = -1;
    EXPECT_TRUE(l.Find("BEATLES", at));
    EXPECT_EQ(at, 1);
    // On a miss the index is where the text would be inserted: "bz" belongs after "beatles" at 1
    // and before "cher" at 2.
    EXPECT_FALSE(l.Find("bz", at));
    EXPECT_EQ(at, 2);
    // A sorted list chooses the position itself, so an insertion at a given index is refused.
    EXPECT_THROW(l.Insert(0, "x"), EStringListError);
    l.Duplicates = TDuplicates::dupError;
    EXPECT_THROW(l.Add("abba"), EStringListError);
    l.Duplicates = TDuplicates::dupAccept;
    l.Add("abba");
    EXPECT_EQ(l.Count(), 4);
}

TEST(StringList, TextAndFilesUseCrLf)
{
    test::TempDir dir;
    TStringList l;
    l.SetText("a\r\nb\nc\rd");
    ASSERT_EQ(l.Count(), 4);
    // CR LF, a lone LF and a lone CR each end one line on input. On output every line gets CR LF,
    // including the last, which had no line end.
    EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n");
    l.SaveToFile(dir / "list.txt");
    EXPECT_EQ(test::ReadAll(dir / "list.txt"), "a\r\nb\r\nc\r\nd\r\n");
    TStringList m;
    m.LoadFromFile(dir / "list.txt");
    EXPECT_EQ(m.Text(), l.Text());
    EXPECT_THROW(m.LoadFromFile(dir / "missing.txt"), EFOpenError);
    EXPECT_THROW(m.SaveToFile(dir / "no/such/folder.txt"), EFCreateError);
}

TEST(StringList, ChangeIsReportedOnceAfterAnUpdate)
{
    TStringList l;
    int changes = 0;
    l.OnChange = [&] { ++changes; };
    l.Add("a");
    EXPECT_EQ(changes, 1);
    l.BeginUpdate();
    l.Add("b");
    l.Add("c");
    l.EndUpdate();
    // The single addition made one report and the two inside the update share another, sent by
    // EndUpdate.
    EXPECT_EQ(changes, 2);
}

TEST(StringList, NameValuePairs)
{
    TStringList l;
    l.Add("Key=one");
    l.SetValues("other", "two");
    EXPECT_EQ(l.Values("KEY"), "one");
    EXPECT_EQ(l.Names(1), "other");
    // Setting an empty value deletes the line, here "Key=one", whose name is matched without
    // regard to case.
    l.SetValues("key", "");
    EXPECT_EQ(l.Count(), 1);
}
