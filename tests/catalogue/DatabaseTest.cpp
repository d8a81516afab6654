/*
 * Runs LoadDatabase and SaveDatabase on real files in a temporary folder. Small helpers build the
 * text of a database line by line, a test writes it to disk, loads it into a list and compares the
 * records, or saves a list and compares the bytes. Message boxes do not open: the fixture catches
 * them in a vector, and a test that expects one checks its owner, text, caption and flags. The box
 * handler, the cursor hook, the startup stamp and the process limits are global, so whatever
 * changes them has to put them back before the next test.
 */
#include "tests/support/TempDir.h"
#include "catalogue/Database.h"
#include "platform/core/Cursor.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Progress.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tcr;

namespace {

// The exact first line that a save writes: twenty quoted names with TABs between and CR LF at the
// end. The tests compare whole files with it, so a change to the layout has to be made here too.
const std::string Header =
    "\"NR\"\t\"PATH\"\t\"NAME\"\t\"MAKER\"\t\"ARTIST\"\t\"TITLE\"\t\"SIZE\"\t\"DATE\"\t\"ADDED\"\t\"PLAYED\"\t"
    "\"LENGTH\"\t\"COMMENT\"\t\"CHANNELS\"\t\"TRANSPOSE\"\t\"TEMPO\"\t\"VOLUME\"\t\"FLAGS\"\t\"RESERVED1\"\t"
    "\"RESERVED2\"\t\"RESERVED3\"\r\n";

// A quoted line of the current layout from its fields.
std::string Quoted(std::initializer_list<std::string> fields, bool reserved = true, const char* end = "\r\n")
{
    // The first field gets an opening quote, each later one the closing quote of its neighbour, a
    // TAB and its own opening quote: "0" and "a" become "0"<TAB>"a. The last quote is added on
    // return. An empty first field works as well, since the line then already holds its quote.
    std::string line;
    for (const std::string& f : fields)
        line += (line.empty() ? "\"" : "\"\t\"") + f;
    // The three reserved fields follow the same pattern and leave the last one open for the
    // closing quote below.
    if (reserved)
        line += "\"\t\"***\"\t\"***\"\t\"***";
    return line + "\"" + end;
}

// A valid record in which only the number, name and size vary. The 24 is the stored form of
// transpose 0, because the file holds that value 24 higher than the record.
std::string Line(int nr, const std::string& name, const std::string& size = "1000")
{
    return Quoted({std::to_string(nr), "/music", name, "Maker", "Artist", "Title", size, "0", "5", "0", "60",
                   "", "65535", "24", "100", "127", "0"});
}

// Lowers a resource limit for as long as it lives.
class LowerLimit {
public:
    LowerLimit(int resource, rlim_t value) : resource_(resource)
    {
        ::getrlimit(resource_, &old_);
        // Only the soft limit changes. The hard limit stays as it was, so the destructor can raise
        // the soft one again without special rights.
        rlimit l = old_;
        l.rlim_cur = value;
        ::setrlimit(resource_, &l);
    }
    ~LowerLimit() { ::setrlimit(resource_, &old_); }

private:
    int resource_;
    rlimit old_;
};

// Each test gets a new fixture and so an empty folder and an empty list of boxes. Within one test
// the boxes pile up, which is why loops over several cases clear them first.
class Database : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answers OK at once, so a box under test does not wait for a user.
        old_ = SetMessageBoxHandler([this](const MessageBoxCall& c) {
            boxes.push_back(c);
            return IDOK;
        });
    }
    // The handler captures this fixture, so it has to be taken out before the fixture is
    // destroyed.
    void TearDown() override { SetMessageBoxHandler(old_); }

    void ExpectLoadBox(void* owner)
    {
        // Exactly one box: a second one for the same error fails too. The assert leaves only this
        // helper, so the indexing below it is guarded but the calling test runs on.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, owner);
        EXPECT_EQ(boxes[0].text, "Unable to load (part of) the database, aborting startup...");
        EXPECT_EQ(boxes[0].caption, "Tunecrate Error...");
        EXPECT_EQ(boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    }

    // A list that LoadDatabase must free before it reads.
    static TMidiFileList Stale()
    {
        // Three empty records: if a load appended to the list instead of clearing it, the count
        // afterwards would be three too high.
        TMidiFileList l;
        for (int i = 0; i < 3; ++i)
            l.push_back(std::make_unique<TMidiFile>());
        return l;
    }

    test::TempDir dir;
    std::vector<MessageBoxCall> boxes;
    // Only its address matters, as an owner that cannot be mistaken for null or another window.
    int owner = 0;

private:
    MessageBoxHandler old_;
};

} // namespace

// Loads three records with awkward values and saves them over the same file, which must not change
// by a byte. They hold quotes and a TAB inside texts, bytes that are not valid UTF-8, a path of
// 301 characters, negative numbers and both ends of the 32-bit range.
TEST_F(Database, LoadThenSaveIsByteExact)
{
    const std::string longPath = "/" + std::string(300, 'p');
    const std::string text =
        Header +
        Quoted({"0", "/music/pop", "Song One.mid", "Cakewalk", "Abba", "Dancing \"Queen", "12345", "700000000",
                "-1838088192", "3", "185", "ends in quote\"", "65535", "21", "90", "100", "161"}) +
        Quoted({"1", longPath, "b\xE9\x80.kar", "", "", "", "-5", "0", "0", "0", "-1", "tab\there", "0",
                "2147483647", "100", "127", "0"}) +
        Quoted({"2", "", "", std::string(40, 'm'), std::string(40, 'a'), std::string(40, 't'), "0", "0", "0",
                "0", "0", std::string(80, 'c'), "1", "-2147483624", "0", "0", "255"});
    test::WriteAll(dir / "a.dat", text);
    ::chmod((dir / "a.dat").c_str(), 0640);

    TMidiFileList list = Stale();
    ASSERT_TRUE(LoadDatabase(&owner, dir / "a.dat", list, 100, nullptr));
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(list.size(), 3u);
    const TMidiFile& r = *list[0];
    EXPECT_EQ(r.Path, "/music/pop");
    EXPECT_EQ(r.Name, "Song One.mid");
    EXPECT_EQ(r.Maker, "Cakewalk");
    EXPECT_EQ(r.Artist, "Abba");
    EXPECT_EQ(r.Title, "Dancing \"Queen");
    EXPECT_EQ(r.Size, 12345);
    EXPECT_EQ(r.Date, 700000000);
    EXPECT_EQ(r.Added, -1838088192);
    EXPECT_EQ(r.Played, 3);
    EXPECT_EQ(r.Length, 185);
    EXPECT_EQ(r.Comment, "ends in quote\"");
    EXPECT_EQ(r.Channels, 0xFFFF);
    // Stored as 21: loading takes off 24, and saving adds it again.
    EXPECT_EQ(r.Transpose, -3);
    EXPECT_EQ(r.Tempo, 90);
    EXPECT_EQ(r.Volume, 100);
    EXPECT_EQ(r.Flags, 161);
    EXPECT_EQ(list[1]->Path, longPath);
    EXPECT_EQ(list[1]->Comment, "tab\there");
    // The largest and smallest stored values test that shift at its ends: 2147483647 loads as
    // 2147483623, and -2147483624 as the lowest 32-bit number.
    EXPECT_EQ(list[1]->Transpose, 2147483647 - 24);
    // Written as a subtraction because 2147483648 alone does not fit an int.
    EXPECT_EQ(list[2]->Transpose, -2147483647 - 1);

    ASSERT_TRUE(SaveDatabase(dir / "a.dat", list, '"', '\t'));
    EXPECT_EQ(test::ReadAll(dir / "a.dat"), text);
    // The folder holds the database alone, so the file the save wrote through was renamed or
    // removed.
    EXPECT_EQ(test::Entries(dir.path()), std::vector<std::string>{"a.dat"}); // no temporary file left
    struct stat st;
    ASSERT_EQ(::stat((dir / "a.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // the old file's permissions
}

TEST_F(Database, SavedRecordsReadBackWithTheirValues)
{
    TMidiFileList list;
    // Set only while the records are initialised, then put back to 0, as it is a global that other
    // tests share.
    StartupStamp = 0x3A210000;
    for (int i = 0; i < 30; ++i) {
        auto r = std::make_unique<TMidiFile>();
        r->Init();
        r->Path = "/m/" + std::to_string(i);
        r->Name = std::to_string(i) + ".mid";
        r->Artist = "Artist " + std::to_string(i % 7);
        r->Transpose = i - 15;
        // Flags wrap within a byte: for the last record 29 * 9 is 261, which is stored as 5.
        // Channels reach 58000, above the range of a signed 16-bit number.
        r->Flags = static_cast<std::uint8_t>(i * 9);
        r->Channels = static_cast<std::uint16_t>(i * 2000);
        list.push_back(std::move(r));
    }
    StartupStamp = 0;
    ASSERT_TRUE(SaveDatabase(dir / "b.dat", list, '"', '\t'));
    TMidiFileList back;
    ASSERT_TRUE(LoadDatabase(nullptr, dir / "b.dat", back, 100, nullptr));
    ASSERT_EQ(back.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TMidiFile &a = *list[i], &b = *back[i];
        EXPECT_EQ(a.Path, b.Path);
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.Artist, b.Artist);
        EXPECT_EQ(a.Added, b.Added);
        EXPECT_EQ(a.Length, b.Length);
        EXPECT_EQ(a.Transpose, b.Transpose);
        EXPECT_EQ(a.Flags, b.Flags);
        EXPECT_EQ(a.Channels, b.Channels);
        EXPECT_EQ(a.Tempo, b.Tempo);
        EXPECT_EQ(a.Volume, b.Volume);
    }
    // An empty list: the header line only.
    ASSERT_TRUE(SaveDatabase(dir / "empty.dat", TMidiFileList{}, '"', '\t'));
    // A list without records still gives a file that loads, since the header alone is valid.
    EXPECT_EQ(test::ReadAll(dir / "empty.dat"), Header);
}

// A CR or LF inside a text would end its line, and a quote followed by a TAB would look like the
// end of a field. Each such character becomes one blank, so CR LF turns into two. The quotes stay,
// and so does a TAB that does not follow a quote, as the byte-exact test shows.
TEST_F(Database, TextsThatWouldBreakTheirLineAreWrittenWithBlanks)
{
    TMidiFileList list;
    auto r = std::make_unique<TMidiFile>();
    r->Init();
    r->Title = "two\r\nlines";
    r->Comment = "said \"hi\"\tthen";
    r->Name = "odd\nname.mid";
    list.push_back(std::move(r));
    // A second record after the awkward one: it is read as its own line only if the first did not
    // spill over.
    list.push_back(std::make_unique<TMidiFile>());
    ASSERT_TRUE(SaveDatabase(dir / "c.dat", list, '"', '\t'));
    TMidiFileList back;
    ASSERT_TRUE(LoadDatabase(nullptr, dir / "c.dat", back, 100, nullptr));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->Title, "two  lines");
    EXPECT_EQ(back[0]->Comment, "said \"hi\" then");
    EXPECT_EQ(back[0]->Name, "odd name.mid");
}

// The reader's tolerance: any mix of line ends, empty lines, a last line without an end, and
// anything or nothing after FLAGS. A first line of just "NR" in quotes is enough for the current
// layout. The record number is not checked, as the x in the last case shows.
TEST_F(Database, FilesThatReadWithoutError)
{
    struct Case {
        const char* what;
        std::string text;
        std::size_t records;
    } cases[] = {
        {"header only", Header, 0},
        {"empty lines between records", Header + "\r\n" + Line(0, "a") + "\r\n\r\n" + Line(1, "b"), 2},
        {"CR line ends", Header.substr(0, Header.size() - 1) + Line(0, "a").substr(0, Line(0, "a").size() - 1) +
                             Line(1, "b").substr(0, Line(1, "b").size() - 1), 2},
        {"CR, LF and CR LF mixed", "\"NR\"\r" + Line(0, "a").substr(0, Line(0, "a").size() - 2) + "\n\r" + Line(1, "b"),
         2},
        {"LF line ends and no end on the last line",
         "\"NR\"\n" + Quoted({"0", "/m", "a", "", "", "", "1", "0", "0", "0", "1", "", "1", "24", "1", "1", "0"},
                            true, "\n") +
             Quoted({"1", "/m", "b", "", "", "", "1", "0", "0", "0", "1", "", "1", "24", "1", "1", "0"}, true, ""),
         2},
        {"line ending after FLAGS",
         Header + Quoted({"0", "/m", "a", "", "", "", "1", "0", "0", "0", "1", "", "1", "24", "1", "1", "0"}, false),
         1},
        {"anything after FLAGS", Header + Line(0, "a").substr(0, Line(0, "a").size() - 2) + "junk\"x\r\n", 1},
        {"hexadecimal and blanks before numbers",
         Header + Quoted({"x", "/m", "a", "", "", "", "$10", " 7", "0", "0", "1", "", "$FFFF", "24", "1", "1", "0"}),
         1},
    };
    // Every case overwrites the same file, and the checks after the loop read what the last one
    // left, so the hexadecimal case has to stay last in the table.
    for (const Case& c : cases) {
        test::WriteAll(dir / "d.dat", c.text);
        TMidiFileList list = Stale();
        EXPECT_TRUE(LoadDatabase(&owner, dir / "d.dat", list, 100, nullptr)) << c.what;
        EXPECT_EQ(list.size(), c.records) << c.what;
    }
    EXPECT_TRUE(boxes.empty());
    // The hexadecimal case read its numbers.
    TMidiFileList list;
    LoadDatabase(&owner, dir / "d.dat", list, 100, nullptr);
    // The $ marks hexadecimal, so $10 is 16; the blank before the 7 is skipped.
    EXPECT_EQ(list[0]->Size, 16);
    EXPECT_EQ(list[0]->Date, 7);

    // A file that does not exist, also behind a link: empty, True, no box.
    ASSERT_EQ(::symlink("nowhere.dat", (dir / "dangling.dat").c_str()), 0);
    // A missing file is a first start, not an error, and a link whose target is missing counts the
    // same. The stale records must still go.
    for (const char* name : {"missing.dat", "dangling.dat"}) {
        list = Stale();
        EXPECT_TRUE(LoadDatabase(&owner, dir / name, list, 100, nullptr));
        EXPECT_TRUE(list.empty());
    }
    EXPECT_TRUE(boxes.empty());
}

// Unlike a missing file, something that exists but cannot be read is an error: false, an empty
// list and one box. Taking it for a new, empty database could let a later save replace it.
TEST_F(Database, AFileThatIsThereButCannotBeReadIsALoadError)
{
    test::WriteAll(dir / "good.dat", Header + Line(0, "a"));
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the test. The
    // device is the opposite: it opens at once but its data has no end.
    ASSERT_EQ(::mkfifo((dir / "pipe.dat").c_str(), 0600), 0);
    // The link points to itself, so following it ends in an error and not in a missing file.
    ASSERT_EQ(::symlink("loop.dat", (dir / "loop.dat").c_str()), 0);
    struct Case {
        const char* what;
        std::string path;
        int fileLimit = 0; // lowers RLIMIT_NOFILE to the lowest free descriptor
    } cases[] = {
        {"a folder", dir.path()},
        {"a named pipe, without blocking", dir / "pipe.dat"},
        {"a device, without reading it", "/dev/zero"},
        {"a loop of links", dir / "loop.dat"},
        {"a name too long", dir / (std::string(300, 'n') + ".dat")},
        {"too many open files", dir / "good.dat", 1},
    };
    for (const Case& c : cases) {
        boxes.clear();
        TMidiFileList list = Stale();
        bool loaded;
        if (c.fileLimit) {
            // dup returns the lowest free descriptor. The limit is one above the highest number
            // allowed, so with 0 to 4 open it gives 5, and a limit of 5 leaves none to open.
            const int lowest = ::dup(0);
            ::close(lowest);
            // Lives only in this block, so the checks after it can open files again.
            LowerLimit limit(RLIMIT_NOFILE, rlim_t(lowest));
            loaded = LoadDatabase(&owner, c.path, list, 100, nullptr);
        } else {
            loaded = LoadDatabase(&owner, c.path, list, 100, nullptr);
        }
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_TRUE(list.empty()) << c.what;
        ExpectLoadBox(&owner);
    }
    // Root reads a file whatever its permission bits say, so this case means nothing there.
    if (::geteuid() != 0) {
        ::chmod((dir / "good.dat").c_str(), 0);
        boxes.clear();
        TMidiFileList list;
        EXPECT_FALSE(LoadDatabase(&owner, dir / "good.dat", list, 100, nullptr)) << "no read permission";
        ExpectLoadBox(&owner);
    }
}

// Loading stops at the first bad line. The two records before it are kept although the result is
// false, and the good line after it is not read.
TEST_F(Database, AFailingLineKeepsTheRecordsBeforeIt)
{
    const std::string good = Line(0, "a") + Line(1, "b");
    struct Case {
        const char* what;
        std::string bad;
    } cases[] = {
        {"non-numeric SIZE", Line(2, "c", "12k")},
        {"empty number", Line(2, "c", "")},
        {"number beyond 32 bits", Line(2, "c", "2147483648")},
        {"missing fields", "\"2\"\t\"/m\"\t\"c\"\r\n"},
        {"field without its quote", "\"2\"\t/m\t\"c\"\r\n"},
        {"unquoted line", "2\t/m\tc\t\t\t\t1\t0\t0\t0\t1\t\t1\t24\t1\t1\t0\r\n"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        test::WriteAll(dir / "e.dat", Header + good + c.bad + Line(3, "d"));
        TMidiFileList list = Stale();
        EXPECT_FALSE(LoadDatabase(&owner, dir / "e.dat", list, 100, nullptr)) << c.what;
        ASSERT_EQ(list.size(), 2u) << c.what;
        EXPECT_EQ(list[1]->Name, "b");
        ExpectLoadBox(&owner);
    }
}

// The older layout has no quotes and no DATE, so Date stays 0. Its header tells which of the
// optional columns TIMING, COPY, TIME and FORMAT are there, and the reader skips their values. A
// column missed or wrongly assumed would shift every field after it.
TEST_F(Database, OlderLayoutWithAndWithoutItsOptionalColumns)
{
    struct Case {
        std::string header;
        std::string line;
    } cases[] = {
        {"NR\tPATH\tNAME\tMAKER\tARTIST\tTITLE\tSIZE\tADDED\tPLAYED\tLENGTH\tCOMMENT\tCHANNELS\tTRANSPOSE\tTEMPO\t"
         "VOLUME\tFLAGS",
         "0\t/old\tx.mid\tMk\tAr\tTi\t77\t99\t4\t60\tCm\t255\t21\t80\t90\t3"},
        {"NR\tPATH\tNAME\tMAKER\tTIMING\tCOPY\tARTIST\tTITLE\tSIZE\tTIME\tADDED\tFORMAT\tPLAYED\tLENGTH\tCOMMENT\t"
         "CHANNELS\tTRANSPOSE\tTEMPO\tVOLUME\tFLAGS",
         "0\t/old\tx.mid\tMk\t120\t(c)\tAr\tTi\t77\t3:00\t99\t1\t4\t60\tCm\t255\t21\t80\t90\t3"},
        {"NR\tPATH\tNAME\tMAKER\tCOPY\tARTIST\tTITLE\tSIZE\tADDED\tFORMAT\tPLAYED\tLENGTH\tCOMMENT\tCHANNELS\t"
         "TRANSPOSE\tTEMPO\tVOLUME\tFLAGS",
         "0\t/old\tx.mid\tMk\t(c)\tAr\tTi\t77\t99\t0\t4\t60\tCm\t255\t21\t80\t90\t3"},
        // The names only count between TABs: "XTIME" is not TIME.
        {"NR\tPATH\tNAME\tMAKER\tARTIST\tTITLE\tSIZE\tXTIME\tADDED\tPLAYED\tLENGTH\tCOMMENT\tCHANNELS\t"
         "TRANSPOSE\tTEMPO\tVOLUME\tFLAGS",
         "0\t/old\tx.mid\tMk\tAr\tTi\t77\t99\t4\t60\tCm\t255\t21\t80\t90\t3"},
    };
    for (const Case& c : cases) {
        // The same line twice with an empty one between. The second record is the one checked, so
        // the empty line must neither end the load nor shift it.
        test::WriteAll(dir / "old.dat", c.header + "\r\n" + c.line + "\r\n\r\n" + c.line + "\r\n");
        TMidiFileList list;
        ASSERT_TRUE(LoadDatabase(&owner, dir / "old.dat", list, 100, nullptr)) << c.header;
        ASSERT_EQ(list.size(), 2u);
        const TMidiFile& r = *list[1];
        EXPECT_EQ(r.Path, "/old");
        EXPECT_EQ(r.Name, "x.mid");
        EXPECT_EQ(r.Maker, "Mk");
        EXPECT_EQ(r.Artist, "Ar");
        EXPECT_EQ(r.Title, "Ti");
        EXPECT_EQ(r.Size, 77);
        EXPECT_EQ(r.Added, 99);
        EXPECT_EQ(r.Date, 0);
        EXPECT_EQ(r.Played, 4);
        EXPECT_EQ(r.Length, 60);
        EXPECT_EQ(r.Comment, "Cm");
        EXPECT_EQ(r.Channels, 255);
        EXPECT_EQ(r.Transpose, -3);
        EXPECT_EQ(r.Tempo, 80);
        EXPECT_EQ(r.Volume, 90);
        EXPECT_EQ(r.Flags, 3);
    }
    EXPECT_TRUE(boxes.empty());
    // A bad older line stops the load like a bad current one.
    test::WriteAll(dir / "old.dat", cases[0].header + "\r\n" + cases[0].line + "\r\n0\t/old\tshort\r\n");
    TMidiFileList list;
    EXPECT_FALSE(LoadDatabase(&owner, dir / "old.dat", list, 100, nullptr));
    // The line that breaks off after three fields is not added, but the full one before it is
    // kept.
    EXPECT_EQ(list.size(), 1u);
    ExpectLoadBox(&owner);
}

// The first line decides the layout. Without quotes it needs NR in capitals with a TAB after it; a
// blank, small letters or NR alone will not do.
TEST_F(Database, IncompatibleFirstLines)
{
    for (const std::string first : {"", "\r\n", "NR\r\n", "NR PATH\r\n", "nr\tPATH\r\n", "XX\tPATH\r\n"}) {
        boxes.clear();
        // A valid record follows each non-empty first line, so the failure can come only from the
        // first line.
        test::WriteAll(dir / "f.dat", first.empty() ? first : first + Line(0, "a"));
        TMidiFileList list = Stale();
        EXPECT_FALSE(LoadDatabase(&owner, dir / "f.dat", list, 100, nullptr)) << first;
        EXPECT_TRUE(list.empty());
        ExpectLoadBox(&owner);
    }
}

// The bar's maximum is the file's size divided by 100, the factor passed to the load, and its
// position follows in the same unit, ending exactly at the maximum.
TEST_F(Database, ProgressFollowsTheReading)
{
    std::string text = Header;
    for (int i = 0; i < 100; ++i)
        text += Line(i, "song" + std::to_string(i) + ".mid");
    test::WriteAll(dir / "g.dat", text);
    TProgressBar bar;
    std::vector<int> positions;
    // Keeps every position the bar passes through, so the test can check the steps and not just
    // the end.
    bar.OnChange = [&](const TProgressBar& b) { positions.push_back(b.Position()); };
    TMidiFileList list;
    ASSERT_TRUE(LoadDatabase(nullptr, dir / "g.dat", list, 100, &bar));
    EXPECT_EQ(bar.Max(), int(text.size() / 100));
    EXPECT_EQ(bar.Position(), bar.Max());
    // Lines 12, 23, ... 89, 100: nine updates, each at the characters read so far.
    const int lineChars = int(Line(0, "song0.mid").size()) - 2;
    ASSERT_GE(positions.size(), 9u);
    // A line without its CR LF has 123 characters here, so this is 1478 / 100, or 14; the division
    // drops the rest.
    EXPECT_EQ(positions[1], (12 * lineChars + 2) / 100); // song10 and song11 are one longer
    for (std::size_t i = 1; i < positions.size(); ++i)
        EXPECT_GE(positions[i], positions[i - 1]);
    // Not found: the position is the maximum.
    bar.SetMax(7);
    // No file means nothing to read, so the bar jumps to the maximum it already had.
    ASSERT_TRUE(LoadDatabase(nullptr, dir / "none.dat", list, 100, &bar));
    EXPECT_EQ(bar.Position(), 7);
}

// Three ways the temporary file can fail to open: a name too long, a folder that is not there and
// a link to itself. Each gives false and one box without an owner, and the existing database keeps
// its content.
TEST_F(Database, TemporaryFileThatCannotBeCreated)
{
    // The temporary name adds seven characters: too long for the folder
    // where the database's own name still fits (also for root).
    const std::string db = dir / (std::string(248, 'h') + ".dat");
    test::WriteAll(db, Header + Line(0, "a"));
    const std::string inLoop = dir / "loop.dat";
    ASSERT_EQ(::symlink("loop.dat", inLoop.c_str()), 0);
    TMidiFileList list;
    list.push_back(std::make_unique<TMidiFile>());
    for (const std::string& name : {db, dir / "no folder/x.dat", inLoop}) {
        boxes.clear();
        EXPECT_FALSE(SaveDatabase(name, list, '"', '\t')) << name;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, nullptr);
        // The box shows the database's name with a $ added, not the full temporary name.
        EXPECT_EQ(boxes[0].text, "Unable to open " + name + "$ for output.\rMake sure it is not write protected.");
        EXPECT_EQ(boxes[0].caption, "File Error...");
        EXPECT_EQ(boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    }
    EXPECT_EQ(test::ReadAll(db), Header + Line(0, "a"));
    EXPECT_EQ(test::Entries(dir.path()), (std::vector<std::string>{ExtractFileName(db), "loop.dat"}));
}

// If the final rename fails, the save still returns true, because the data is complete in the
// temporary file. That file is kept, and the box tells the user where it is.
TEST_F(Database, FailedRenameLeavesTheDataInTheTemporaryFile)
{
    const std::string db = dir / "i.dat";
    ::mkdir(db.c_str(), 0777); // a folder that is not empty cannot be replaced
    test::WriteAll(db + "/keep", "x");
    TMidiFileList list;
    list.push_back(std::make_unique<TMidiFile>());
    EXPECT_TRUE(SaveDatabase(db, list, '"', '\t'));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].caption, "File Error...");
    EXPECT_EQ(boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    // The box names the file that holds the data.
    const std::string lead = "A problem occured while saving. The data is written to " + db + "$";
    ASSERT_EQ(boxes[0].text.substr(0, lead.size()), lead);
    // The lead ends with the database's name and a $, so stepping back over both finds where the
    // file name starts. The text from there holds the temporary name and then " instead.", whose
    // nine characters are cut off for the load below.
    const std::string temp = boxes[0].text.substr(lead.size() - 1 - db.size());
    ASSERT_EQ(temp.substr(temp.size() - 9), " instead.");
    TMidiFileList back;
    EXPECT_TRUE(LoadDatabase(nullptr, temp.substr(0, temp.size() - 9), back, 100, nullptr));
    EXPECT_EQ(back.size(), 1u);
    EXPECT_EQ(test::ReadAll(db + "/keep"), "x");
}

// An error while writing is thrown to the caller with no box, unlike a temporary file that cannot
// be opened. The busy cursor must be switched off, the partial file removed and the old database
// left alone.
TEST_F(Database, WriteErrorGoesToTheCallerAndLeavesNothingBehind)
{
    const std::string db = dir / "j.dat";
    test::WriteAll(db, Header);
    std::vector<bool> cursor;
    // The hook refers to the local vector, so the old one is put back before the test ends.
    auto oldHook = SetCursorHook([&](bool busy) { cursor.push_back(busy); });
    TMidiFileList list;
    // Quotes and TABs alone make 59 bytes a line, so 20000 records need over a million bytes, far
    // more than the limit lets through.
    for (int i = 0; i < 20000; ++i)
        list.push_back(std::make_unique<TMidiFile>());
    {
        // A disk that fills up after 64 KB (the file size limit works for root too).
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        LowerLimit limit(RLIMIT_FSIZE, 65536);
        EXPECT_THROW(SaveDatabase(db, list, '"', '\t'), EInOutError);
        std::signal(SIGXFSZ, oldSignal);
    }
    SetCursorHook(oldHook);
    EXPECT_EQ(cursor, (std::vector<bool>{true, false})); // restored after the error
    EXPECT_EQ(test::ReadAll(db), Header);
    EXPECT_EQ(test::Entries(dir.path()), std::vector<std::string>{"j.dat"}); // the partial file is gone
    EXPECT_TRUE(boxes.empty());
}

// Goes through the links a save may meet: one under a name close to the temporary one is left
// alone, the user's own links are followed to the real file, and, when run as root, a link of
// another owner is replaced by a regular file.
TEST_F(Database, SaveWritesNoFileButItsOwnAndFollowsOnlyTheUsersLinks)
{
    TMidiFileList list;
    list.push_back(std::make_unique<TMidiFile>());
    // Saves the same list under a plain name first, to get the text that the later saves must
    // produce.
    ASSERT_TRUE(SaveDatabase(dir / "expected.dat", list, '"', '\t'));
    const std::string text = test::ReadAll(dir / "expected.dat");

    // Another user's file, and a link to it planted where the old temporary
    // name was: the save neither writes the file nor changes its mode.
    test::WriteAll(dir / "victim", "precious");
    ::chmod((dir / "victim").c_str(), 0600);
    ASSERT_EQ(::symlink("victim", (dir / "songs.dat$").c_str()), 0);
    ASSERT_TRUE(SaveDatabase(dir / "songs.dat", list, '"', '\t'));
    EXPECT_EQ(test::ReadAll(dir / "songs.dat"), text);
    EXPECT_EQ(test::ReadAll(dir / "victim"), "precious");
    struct stat st;
    ASSERT_EQ(::stat((dir / "victim").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir / "songs.dat").c_str(), &st), 0);
    // The mask can be read only by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022, for example, this is 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask); // a new database: the usual mode

    // The user's own link: the save goes to its target (relative and
    // absolute, link after link), and the links stay links.
    ::mkdir((dir / "real").c_str(), 0700);
    test::WriteAll(dir / "real/cat.dat", Header);
    ::chmod((dir / "real/cat.dat").c_str(), 0640);
    ASSERT_EQ(::symlink((dir / "real/cat.dat").c_str(), (dir / "real/abs.dat").c_str()), 0);
    // Two links in a row: the relative one leads to the absolute one, and that to the file. The
    // save has to go through both.
    ASSERT_EQ(::symlink("real/abs.dat", (dir / "link.dat").c_str()), 0);
    ASSERT_TRUE(SaveDatabase(dir / "link.dat", list, '"', '\t'));
    EXPECT_EQ(test::ReadAll(dir / "real/cat.dat"), text);
    for (const char* link : {"link.dat", "real/abs.dat"}) {
        // lstat looks at the link itself; stat would follow it and report the file behind it.
        ASSERT_EQ(::lstat((dir / link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    ASSERT_EQ(::stat((dir / "real/cat.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The target's folder holds only the link and the file, so no temporary file is left there
    // either.
    EXPECT_EQ(test::Entries(dir / "real"), (std::vector<std::string>{"abs.dat", "cat.dat"}));

    // A link that belongs to somebody else is replaced, not followed.
    if (::geteuid() == 0) {
        test::WriteAll(dir / "theirs", "theirs");
        ASSERT_EQ(::symlink("theirs", (dir / "planted.dat").c_str()), 0);
        // Changes the owner of the link, not of its target. Only root may give a file away, hence
        // the check above.
        ASSERT_EQ(::lchown((dir / "planted.dat").c_str(), 4321, 4321), 0);
        ASSERT_TRUE(SaveDatabase(dir / "planted.dat", list, '"', '\t'));
        EXPECT_EQ(test::ReadAll(dir / "theirs"), "theirs");
        ASSERT_EQ(::lstat((dir / "planted.dat").c_str(), &st), 0);
        // The name is now a regular file of its own, and the file the link pointed to keeps its
        // text.
        EXPECT_TRUE(S_ISREG(st.st_mode));
    }
    EXPECT_TRUE(boxes.empty());
}
