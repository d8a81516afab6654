#include "tests/support/TempDir.h"
#include "catalogue/Export.h"
#include "platform/core/DateTime.h"
#include "platform/core/MessageBox.h"

#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace tcr;

namespace {

// The high word holds the date as years since 1980, month and day in 7, 4 and 5 bits; the low word
// holds hours, minutes and half seconds in 5, 6 and 5 bits. 0x1ECF gives 15, 6, 15 and 0x528F
// gives 10, 20, 15, so the seconds are 30.
constexpr std::int32_t June15_1995 = 0x1ECF528F; // 1995-06-15 10:20:30
constexpr std::int32_t Jan2_2001 = 0x2A220000;   // 2001-01-02 00:00:00

// The length is in seconds, with -1 for one that was not measured. The two dates come last with
// defaults, so only the tests about dates need to give them.
TMidiFile Song(const char* name, const char* artist, const char* title, const char* maker, int size, int length,
               int flags, const char* comment, std::int32_t date = June15_1995, std::int32_t added = Jan2_2001)
{
    TMidiFile r;
    r.Init();
    r.Path = "/music";
    r.Name = name;
    r.Artist = artist;
    r.Title = title;
    r.Maker = maker;
    r.Size = size;
    r.Length = length;
    r.Flags = static_cast<std::uint8_t>(flags);
    r.Comment = comment;
    r.Date = date;
    r.Added = added;
    return r;
}

// Switches on the six optional columns. File name, artist, title and maker have no switch here and
// stay in the output even when these are off.
TExportOptions AllColumns(bool readable)
{
    TExportOptions o;
    o.Filesize = o.Lengths = o.Type = o.Comments = o.Filedate = o.Scandate = true;
    o.Readable = readable;
    return o;
}

// Short dates in one fixed form, whatever the machine's locale says.
class FixedDates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are shared by the whole program, so a copy is kept before they are changed.
        saved_ = FormatSettings();
        FormatSettings().ShortDateFormat = "dd/mm/yyyy";
        FormatSettings().DateSeparator = '/';
    }
    // Restores the full settings, which lets a test set another ShortDateFormat halfway without
    // affecting the tests after it.
    void TearDown() override { FormatSettings() = saved_; }

private:
    TFormatSettings saved_;
};

class ExportFormat : public FixedDates {};

// Counts the lines it took and refuses every write after the first Limit.
class FailingSink : public TTextSink {
public:
    explicit FailingSink(int limit) : limit_(limit) {}
    bool Write(std::string_view text) override
    {
        // A refused write changes nothing, so writes_ stays at the limit and all later writes fail
        // too. Text holds just the accepted pieces, and a limit of 0 refuses the first one.
        if (writes_ >= limit_)
            return false;
        ++writes_;
        Text.append(text);
        return true;
    }
    std::string Text;

private:
    int limit_;
    int writes_ = 0;
};

// The pointers lead into the vector passed in, so it must be complete before this call and must
// not grow or go away while they are used.
std::vector<const TMidiFile*> Refs(const std::vector<TMidiFile>& songs)
{
    std::vector<const TMidiFile*> refs;
    for (const TMidiFile& s : songs)
        refs.push_back(&s);
    return refs;
}

int CountLines(const std::string& text)
{
    int n = 0;
    // Moves past both characters of each line end. A last line without CR LF would not be counted.
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2)
        ++n;
    return n;
}

} // namespace

TEST_F(ExportFormat, TableRowsPadAndCutEveryColumn)
{
    // Readable chooses the table form; without it the same function writes delimited fields.
    const TExportOptions o = AllColumns(true);
    struct Case {
        TMidiFile rec;
        const char* line;
    } cases[] = {
        {Song("abba.mid", "ABBA", "Waterloo", "Cakewalk", 12345, 165, mfKaraoke | mfGM | mfGS, "Live"),
         "|abba.mid           |ABBA               |Waterloo           |Cakewalk           | 12345| 2:45|KGMGS   "
         "|Live               |15/06/1995|02/01/2001|"},
        // Names past 19 characters are cut; a size of seven digits widens
        // the row; an unmeasured length; no date at all; soft karaoke wins.
        {Song("a-very-long-file-name.mid", "The Artist With A Long Name", "T", "M", 1234567, -1,
              mfSoftKaraoke | mfKaraoke | mfGM, "A comment longer than nineteen", 0, 0),
         "|a-very-long-file-na|The Artist With A L|T                  |M                  |1234567|  :  |SGM     "
         "|A comment longer th|???       |???       |"},
        // Length 0 and 6000 (100 minutes); a date whose month is 13 and a
        // time past 23:59 are not dates.
        {Song("z.mid", "", "", "", 0, 0, mfXG, "", 0x1FAF0000, 0x1ECFC000),
         "|z.mid              |                   |                   |                   |     0| 0:00|XG      "
         "|                   |???       |???       |"},
        {Song("y.mid", "", "", "", 7, 6000, 0, "", -5, 0x2A220000),
         "|y.mid              |                   |                   |                   |     7|100:00|        "
         "|                   |???       |02/01/2001|"},
    };
    // The expected lines leave out the CR LF that ends each row, so it is added here.
    for (const Case& c : cases)
        EXPECT_EQ(MidiFileLineText(c.rec, o), std::string(c.line) + "\r\n") << c.rec.Name;
}

TEST_F(ExportFormat, TableHeaderAndSeparatorFollowTheChosenColumns)
{
    // The optional columns keep a fixed order: the ones that are off leave no gap, in the titles
    // or in the separator below.
    TExportOptions o; // the defaults: length, comment, file date
    EXPECT_EQ(ExportHeaderText(o, "01/02/2003"),
              "Midifile File Log, created on 01/02/2003 by Tunecrate95 V2.07\r\n"
              "\r\n"
              "|Filename           |Artist             |Title              |Maker              |Time |Comment"
              "            |Filedate  |\r\n"
              "+-------------------+-------------------+-------------------+-------------------+-----+"
              "-------------------+----------+\r\n");
    // Replaces all options, including the ones set by default above. The note comes between two
    // empty lines, and its own empty line and leading blanks are kept.
    o = AllColumns(true);
    o.IncNote = true;
    o.Note->Add("First note");
    o.Note->Add("");
    o.Note->Add("  after a blank line");
    EXPECT_EQ(ExportHeaderText(o, "x"),
              "Midifile File Log, created on x by Tunecrate95 V2.07\r\n"
              "\r\nFirst note\r\n\r\n  after a blank line\r\n"
              "\r\n"
              "|Filename           |Artist             |Title              |Maker              |  Size|Time |Type    "
              "|Comment            |Filedate  |Scandate  |\r\n"
              "+-------------------+-------------------+-------------------+-------------------+------+-----+--------"
              "+-------------------+----------+----------+\r\n");
    // Notes only when asked for.
    o.IncNote = false;
    // The lines are still in Note, so IncNote alone decides.
    EXPECT_EQ(ExportHeaderText(o, "x").find("First note"), std::string::npos);
    // With each optional column off, the separator still has its four fixed columns of 19 dashes.
    o.Filesize = o.Lengths = o.Type = o.Comments = o.Filedate = o.Scandate = false;
    EXPECT_EQ(SeparatorLineText(o),
              "+-------------------+-------------------+-------------------+-------------------+\r\n");
}

TEST_F(ExportFormat, DelimitedRowsJoinWholeFieldsWithQualifierAndDelimiter)
{
    const TMidiFile abba = Song("abba.mid", "ABBA", "Waterloo", "Cakewalk", 12345, 165, mfKaraoke | mfGM | mfGS,
                                "Live");
    const TMidiFile odd = Song("a-very-long-file-name.mid", "Say \"hi\", then go", "T", "M", 1234567, -1, 0,
                               "", 0, 0x1FAF0000);
    // Qualifier is left at its default, which the expected texts show to be the double quote.
    TExportOptions o = AllColumns(false);
    o.Delimiter = ",";
    // The delimited header is a single line of titles: the creation line, and with it the date
    // text passed in, belongs to the table.
    EXPECT_EQ(ExportHeaderText(o, "today"),
              "\"Filename\",\"Artist\",\"Title\",\"Maker\",\"Size\",\"Time\",\"Type\",\"Comment\",\"Filedate\","
              "\"Scandate\"\r\n");
    // The size loses its leading blanks but the time keeps its own form: 165 seconds give a blank
    // before 2:45, and an unmeasured length gives a colon between blanks.
    EXPECT_EQ(MidiFileLineText(abba, o),
              "\"abba.mid\",\"ABBA\",\"Waterloo\",\"Cakewalk\",\"12345\",\" 2:45\",\"KGMGS\",\"Live\","
              "\"15/06/1995\",\"02/01/2001\"\r\n");
    // Nothing is cut or padded, and a qualifier or delimiter inside a value
    // is written as it is.
    EXPECT_EQ(MidiFileLineText(odd, o),
              "\"a-very-long-file-name.mid\",\"Say \"hi\", then go\",\"T\",\"M\",\"1234567\",\"  :  \",\"\",\"\","
              "\"???\",\"???\"\r\n");

    // No qualifier and a TAB: fields joined by single TABs and nothing
    // around them; a delimiter code of 0 is a TAB as well.
    TExportOptions plain;
    plain.Readable = false;
    // An empty qualifier puts nothing around the fields, so the empty comment of a record would
    // leave two delimiters side by side.
    plain.Qualifier.clear();
    // An empty delimiter must not run the fields together; it gives the same line as a TAB.
    for (const char* delim : {"\t", ""}) {
        plain.Delimiter = delim;
        EXPECT_EQ(MidiFileLineText(abba, plain), "abba.mid\tABBA\tWaterloo\tCakewalk\t 2:45\tLive\t15/06/1995\r\n");
    }
    // This string has one character, the zero code, and so differs from the empty one above. It is
    // built by length because a C string would end before it.
    plain.Delimiter = std::string(1, '\0');
    EXPECT_EQ(MidiFileLineText(abba, plain), "abba.mid\tABBA\tWaterloo\tCakewalk\t 2:45\tLive\t15/06/1995\r\n");
    EXPECT_EQ(ExportHeaderText(plain, "x"), "Filename\tArtist\tTitle\tMaker\tTime\tComment\tFiledate\r\n");
    // Without Headers the delimited header is empty and has no line end either.
    plain.Headers = false;
    EXPECT_EQ(ExportHeaderText(plain, "x"), "");
}

TEST_F(ExportFormat, TypeTextRunsTheFlagsTogether)
{
    // The order is K or S first, then GM, GS and XG, whatever the bit values. S replaces K when
    // both are set, and the bits for a user title and a mark add no text.
    const struct {
        int flags;
        const char* text;
    } cases[] = {
        {0, ""}, {mfKaraoke, "K"}, {mfSoftKaraoke, "S"}, {mfSoftKaraoke | mfKaraoke | mfGM, "SGM"},
        {mfKaraoke | mfGM | mfGS, "KGMGS"}, {mfGM | mfGS | mfXG, "GMGSXG"}, {mfUserTitle | mfMarked, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportTypeText(static_cast<std::uint8_t>(c.flags)), c.text) << c.flags;
}

TEST_F(ExportFormat, DatesFollowTheShortDateFormat)
{
    EXPECT_EQ(ExportDateText(June15_1995), "15/06/1995");
    // The format is read at each call, so the same value gives another text straight away.
    FormatSettings().ShortDateFormat = "yyyy-mm-dd";
    EXPECT_EQ(ExportDateText(June15_1995), "1995-06-15");
    // The same day with another time, and one with an impossible time.
    EXPECT_EQ(ExportDateText(0x1ECF0000), "1995-06-15");
    // The upper half is still 15 June 1995, but the lower half holds hour 31 and minute 63, and
    // that makes the whole value no date.
    EXPECT_EQ(ExportDateText(0x1ECFFFFF), "???");
}

TEST_F(ExportFormat, TableGetsASeparatorAfterEveryTenthRow)
{
    std::vector<TMidiFile> songs;
    for (int i = 0; i < 21; ++i)
        songs.push_back(Song(("s" + std::to_string(i) + ".mid").c_str(), "A", "T", "M", 1, 1, 0, ""));
    // Taken after the last push_back, since a growing vector moves its records. The cases below
    // use the first rows of this one list.
    const std::vector<const TMidiFile*> all = Refs(songs);
    TExportOptions o;
    const std::string sep = SeparatorLineText(o);
    // The separator comes right after rows 10 and 20, even when no row follows. With no rows at
    // all the text ends in the header's separator, which is why that case expects true.
    struct {
        std::size_t rows;
        int separators; // besides the header's own
        bool endsWithSeparator;
    } cases[] = {{0, 0, true}, {9, 0, false}, {10, 1, true}, {11, 1, false}, {20, 2, true}, {21, 2, false}};
    for (const auto& c : cases) {
        TStringSink out;
        ASSERT_TRUE(ExportRecords(out, std::span(all.data(), c.rows), o, "today"));
        int count = 0;
        // Jumps over each match, so one separator is counted once. For 20 rows it finds 3: the
        // header's and two more.
        for (std::size_t at = 0; (at = out.Text.find(sep, at)) != std::string::npos; at += sep.size())
            ++count;
        EXPECT_EQ(count, c.separators + 1) << c.rows;
        EXPECT_EQ(out.Text.ends_with(sep), c.endsWithSeparator) << c.rows;
        // Title line, empty line, title row and separator, then the rows.
        EXPECT_EQ(CountLines(out.Text), 4 + int(c.rows) + c.separators) << c.rows;
    }
    // The delimited format has no separators.
    o.Readable = false;
    TStringSink out;
    ASSERT_TRUE(ExportRecords(out, all, o, "today"));
    // One line of titles and 21 rows, so neither the tenth nor the twentieth row adds anything.
    EXPECT_EQ(CountLines(out.Text), 1 + 21);
}

TEST_F(ExportFormat, ExportStopsAtTheFirstLineThatCannotBeWritten)
{
    // Twelve rows are enough to have a separator after the tenth and rows still to come after it.
    std::vector<TMidiFile> songs;
    for (int i = 0; i < 12; ++i)
        songs.push_back(Song(("s" + std::to_string(i) + ".mid").c_str(), "A", "T", "M", 1, 1, 0, ""));
    const std::vector<const TMidiFile*> all = Refs(songs);
    const TExportOptions o;
    // The header, then three rows; the fourth fails and nothing follows.
    FailingSink atRow(4);
    // A limit of 4 works because the header arrives as a single write, however many lines it has.
    EXPECT_FALSE(ExportRecords(atRow, all, o, "today"));
    EXPECT_EQ(atRow.Text.find("s3.mid"), std::string::npos);
    EXPECT_NE(atRow.Text.find("s2.mid"), std::string::npos);
    // A failing separator (the twelfth write: header and ten rows first) ends it too.
    FailingSink atSeparator(11);
    EXPECT_FALSE(ExportRecords(atSeparator, all, o, "today"));
    EXPECT_EQ(atSeparator.Text.find("s10.mid"), std::string::npos);
    // A failed header is not reported by itself: the rows after it are.
    FailingSink atHeader(0);
    // The export goes on to the first row after the refused header; that row is refused as well
    // and gives the result.
    EXPECT_FALSE(ExportRecords(atHeader, all, o, "today"));
    FailingSink never(0);
    // A refused header must return without an exception, while the separator written to the same
    // sink must throw one.
    WriteExportHeader(never, o);
    EXPECT_THROW(WriteSeparatorLine(never, o), EInOutError);
}

TEST(ExportSink, BufferedWritesToAFullDeviceFailAndStayFailed)
{
    // The device opens normally and then refuses data as a full disk would, so the failure comes
    // from the write and not from the open.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    TFdSink sink(fd);
    // Small pieces are held back; the failure shows at the flush and
    // every write after it fails at once.
    EXPECT_TRUE(sink.Write("a line\r\n"));
    EXPECT_FALSE(sink.Flush());
    // A single byte would fit in the buffer, so false here shows that the earlier failure is
    // remembered.
    EXPECT_FALSE(sink.Write("x"));
    EXPECT_TRUE(sink.Failed());
    TFdSink big(fd);
    // Too much to be held back, so the device is reached, and the failure seen, within Write
    // itself.
    EXPECT_FALSE(big.Write(std::string(200000, 'x')));
    ::close(fd);
}

// Gives each test its own folder for the log and a list of the message boxes asked for, so that
// failures can be checked without a person to answer.
class MidiLog : public FixedDates {
protected:
    void SetUp() override
    {
        FixedDates::SetUp();
        // The handler captures this fixture, so it must not stay installed after the test ends. It
        // answers IDOK as if the button had been pressed.
        old_ = SetMessageBoxHandler([this](const MessageBoxCall& c) {
            boxes.push_back(c);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // Undone in the opposite order to SetUp: first the handler, then the date settings of the
        // base class.
        SetMessageBoxHandler(old_);
        FixedDates::TearDown();
    }
    // Expects exactly one box since the list was last cleared, so a test with several failures
    // clears it in between. The count is asserted first because the other checks read the first
    // element.
    void ExpectLogBox()
    {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "The midilog.txt file couldn't be created or updated");
        EXPECT_EQ(boxes[0].caption, "Log Error...");
        EXPECT_EQ(boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
        EXPECT_EQ(boxes[0].owner, nullptr);
    }

    test::TempDir dir;
    std::vector<MessageBoxCall> boxes;

private:
    MessageBoxHandler old_;
};

TEST_F(MidiLog, NewLogGetsTheHeaderOnceAndLaterCopiesOnlyTheirLines)
{
    const TMidiFile a = Song("a.mid", "A", "T", "M", 1, 1, 0, "");
    const TMidiFile b = Song("b.mid", "B", "T", "M", 1, 1, 0, "");
    TExportOptions o;
    o.Readable = false;
    o.Qualifier.clear();
    // The log is not there yet, so this call creates it and writes the header before the line.
    ASSERT_TRUE(AppendToMidiLog(dir.path(), a, o));
    // A later line follows the options in force then; the header stays.
    o.Qualifier = "'";
    // A folder given with a trailing slash must lead to the same file, or the second line would be
    // missing below.
    ASSERT_TRUE(AppendToMidiLog(dir.path() + "/", b, o));
    // The header and the first line keep the form they were written in. The empty comment shows as
    // two TABs in a row without a qualifier and as two quotes with one.
    EXPECT_EQ(test::ReadAll(dir / "midilog.txt"),
              "Filename\tArtist\tTitle\tMaker\tTime\tComment\tFiledate\r\n"
              "a.mid\tA\tT\tM\t 0:01\t\t15/06/1995\r\n"
              "'b.mid'\t'B'\t'T'\t'M'\t' 0:01'\t''\t'15/06/1995'\r\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MidiLog, AnExistingLogIsAppendedToAndAnEmptyOneGetsAHeader)
{
    const TMidiFile a = Song("a.mid", "A", "T", "M", 1, 1, 0, "");
    TExportOptions o;
    o.Readable = false;
    o.Headers = true;
    // Any content counts as a started log, even without a header line, so Headers being on adds
    // nothing to it.
    test::WriteAll(dir / "midilog.txt", "kept as it was\r\n");
    ASSERT_TRUE(AppendToMidiLog(dir.path(), a, o));
    const std::string line = MidiFileLineText(a, o);
    EXPECT_EQ(test::ReadAll(dir / "midilog.txt"), "kept as it was\r\n" + line);

    // An empty file is treated like a new one: its size decides, not whether it exists.
    test::WriteAll(dir / "midilog.txt", "");
    ASSERT_TRUE(AppendToMidiLog(dir.path(), a, o));
    // The date text given here has no effect, because the delimited header does not contain it.
    EXPECT_EQ(test::ReadAll(dir / "midilog.txt"), ExportHeaderText(o, "") + line);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MidiLog, AnAppendThatRunsOutOfRoomLeavesNoPieceOfALine)
{
    // The disk fills up in the middle of the line: the file size limit lets
    // a few bytes through and then refuses the rest.
    const TMidiFile a = Song("a.mid", "A", "T", "M", 1, 1, 0, "");
    const TExportOptions o;
    const std::string old = "old log\r\n";
    test::WriteAll(dir / "midilog.txt", old);
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = old.size() + 5;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool appended = AppendToMidiLog(dir.path(), a, o);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(appended);
    ExpectLogBox();
    EXPECT_EQ(test::ReadAll(dir / "midilog.txt"), old);
    // With room again the next line follows the old log directly.
    boxes.clear();
    ASSERT_TRUE(AppendToMidiLog(dir.path(), a, o));
    EXPECT_EQ(test::ReadAll(dir / "midilog.txt"), old + MidiFileLineText(a, o));
}

TEST_F(MidiLog, ALogWhoseLastLineHasNoEndGetsOneBeforeTheNewLine)
{
    // Saved by an editor without a line end after the last line.
    const TMidiFile a = Song("a.mid", "A", "T", "M", 1, 1, 0, "");
    const TExportOptions o;
    test::WriteAll(dir / "midilog.txt", "my own note");
    ASSERT_TRUE(AppendToMidiLog(dir.path(), a, o));
    EXPECT_EQ(test::ReadAll(dir / "midilog.txt"), "my own note\r\n" + MidiFileLineText(a, o));
}

TEST_F(MidiLog, AFailedAppendIsReportedAndReplacesNothing)
{
    const TMidiFile a = Song("a.mid", "A", "T", "M", 1, 1, 0, "");
    const TExportOptions o;
    // A folder that is not there.
    EXPECT_FALSE(AppendToMidiLog(dir / "missing", a, o));
    ExpectLogBox();
    // A log on a device that takes no data.
    boxes.clear();
    std::filesystem::create_symlink("/dev/full", dir / "midilog.txt");
    EXPECT_FALSE(AppendToMidiLog(dir.path(), a, o));
    ExpectLogBox();
    // A pipe in the log's place: refused at once, not waited on for a reader.
    boxes.clear();
    const test::TempDir piped;
    ASSERT_EQ(::mkfifo((piped / "midilog.txt").c_str(), 0644), 0);
    EXPECT_FALSE(AppendToMidiLog(piped.path(), a, o));
    ExpectLogBox();
    // A log that cannot be written: it stays as it was.
    if (::geteuid() != 0) {
        boxes.clear();
        const test::TempDir other;
        test::WriteAll(other / "midilog.txt", "old log\r\n");
        ::chmod((other / "midilog.txt").c_str(), 0444);
        EXPECT_FALSE(AppendToMidiLog(other.path(), a, o));
        ExpectLogBox();
        EXPECT_EQ(test::ReadAll(other / "midilog.txt"), "old log\r\n");
    }
}
