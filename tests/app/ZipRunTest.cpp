// The zip run: the log merge as a pure function, and archives read back
// with libzip (entry names, the merged log, the compression), a damaged
// archive, a foreign "../midilog.txt", names shared by two folders, a
// missing file and a cancel.
#include "app/ZipRun.h"
#include "platform/core/DateTime.h"
#include "platform/core/Paths.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <sys/stat.h>
#include <zip.h>

using namespace tcr;
using tcr::test::ReadAll;
using tcr::test::TempDir;
using tcr::test::WriteAll;

namespace {

// Fills a record in memory only; the song itself is written separately with WriteAll, so a test
// can hold a record whose file does not exist. The path is the folder and the name stands alone.
// The caller owns the record and must keep it alive while ZipRecords or MergeZipLog works on the
// raw pointer.
std::unique_ptr<TMidiFile> Record(const std::string& path, const std::string& name, const std::string& artist)
{
    auto r = std::make_unique<TMidiFile>();
    r->Init();
    r->Path = path;
    r->Name = name;
    r->Artist = artist;
    r->Title = "Title";
    return r;
}

// Answers a run's questions from two flags and keeps what the run reports, for checking
// afterwards. Nothing is cleared between runs, so a host used twice holds the reports of both.
class RecordingZipHost : public TZipHost {
public:
    std::vector<std::string> started, fileReports, failures;
    std::vector<std::vector<std::string>> duplicates;
    bool skipDuplicates = true;
    bool cancelOnStart = false;
    int parts = 0;

    void FileStarted(const std::string& name, std::int64_t) override { started.push_back(name); }
    void FilePart() override { ++parts; }
    // Turns true only once a file has been started, so the cancel reaches a run that is already
    // under way, not one that has yet to begin.
    bool Cancelled() override { return cancelOnStart && !started.empty(); }
    bool AskSkipDuplicates(const std::vector<std::string>& names) override
    {
        duplicates.push_back(names);
        return skipDuplicates;
    }
    void ReportFile(const std::string& text) override { fileReports.push_back(text); }
    void ReportFailure(const std::string& text) override { failures.push_back(text); }
};

struct Entry {
    std::string name, data;
    std::uint16_t method = 0;
    bool operator==(const Entry&) const = default;
};

// Reads an archive back with libzip itself, independently of the code under test. ZIP_CHECKCONS
// adds libzip's stricter consistency checks on opening. An archive that cannot be opened gives an
// empty list, which the callers' size checks then catch.
std::vector<Entry> ReadArchive(const std::string& file)
{
    std::vector<Entry> out;
    int err = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        // The name is copied here because libzip's pointer is good only while the archive is open;
        // the data buffer gets the uncompressed size up front, so one read fills it.
        Entry e{st.name, std::string(st.size, '\0'), st.comp_method};
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        zip_fread(f, e.data.data(), st.size);
        zip_fclose(f);
        out.push_back(e);
    }
    // Closes without writing anything back, which is enough for an archive that was only read.
    zip_discard(za);
    return out;
}

// Matches the whole name, case included, and gives null when there is none. The pointer leads into
// the list passed in, so it is good only until that list is changed or assigned anew.
const Entry* Find(const std::vector<Entry>& entries, const std::string& name)
{
    for (const Entry& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

// Expected lines come from the program's own formatter, so the tests check which lines a log holds
// and in what order, not how a line is laid out. The text carries its own line end, so lines can
// simply be joined.
std::string Line(const TMidiFile& rec, const TExportOptions& opt)
{
    return MidiFileLineText(rec, opt);
}

} // namespace

TEST(ZipLog, MergeKeepsOtherLinesAndReplacesTheReAddedOnes)
{
    const std::string today = "01/02/1996";
    auto a = Record("/m", "a.mid", "Old");
    auto b = Record("/m", "b.mid", "Old");
    auto longName = Record("/m", "a-very-long-file-name.mid", "Old");
    // Same file name as the old record but another folder and artist: replacing the old line must
    // rest on the name, not on the whole line being equal.
    auto bNew = Record("/n", "b.mid", "New");
    auto longNew = Record("/n", "a-very-long-file-name.mid", "New");

    TExportOptions table;
    TExportOptions quoted;
    quoted.Readable = false;
    // Copied after Readable was turned off, so the two delimited forms differ in nothing but the
    // qualifier.
    TExportOptions bare = quoted;
    bare.Qualifier.clear();

    struct Case {
        const char* what;
        const TExportOptions* opt;
        std::vector<TMidiFile*> old;
        std::vector<TMidiFile*> added;
        std::vector<TMidiFile*> expect; // lines after the header
    };
    const Case cases[] = {
        {"table: the re-added file's line moves to the end", &table, {a.get(), b.get()}, {bNew.get()},
         {a.get(), bNew.get()}},
        {"table: a name longer than its column never matches", &table, {longName.get()}, {longNew.get()},
         {longName.get(), longNew.get()}},
        {"delimited with qualifier: old lines match", &quoted, {a.get(), b.get()}, {bNew.get()},
         {a.get(), bNew.get()}},
        {"delimited without qualifier: nothing matches", &bare, {b.get()}, {bNew.get()}, {b.get(), bNew.get()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string header = ExportHeaderText(*c.opt, today);
        std::string old = header;
        // Builds the old log with the same options as the merge, as an earlier run with these
        // settings would have left it.
        for (TMidiFile* r : c.old)
            old += Line(*r, *c.opt);
        std::string want = header;
        for (TMidiFile* r : c.expect)
            want += Line(*r, *c.opt);
        EXPECT_EQ(MergeZipLog(old, c.added, *c.opt, today), want);
    }

    // No old log, or an empty one: the header first. Old lines ended by a
    // bare LF, or by nothing at the end, get CR LF.
    std::vector<TMidiFile*> one{a.get()};
    const std::string fresh = ExportHeaderText(table, today) + Line(*a, table);
    EXPECT_EQ(MergeZipLog(std::nullopt, one, table, today), fresh);
    EXPECT_EQ(MergeZipLog(std::string(), one, table, today), fresh);
    // An old log that is not empty gets no new header: its first line is kept as it stands,
    // whatever it says.
    EXPECT_EQ(MergeZipLog(std::string("first\nsecond"), one, table, today),
              "first\r\nsecond\r\n" + Line(*a, table));
}

TEST(ZipRun, TwoFilesIntoANewArchiveAndOneAddedAgainLater)
{
    // The log's header holds the current date as text, so the format is fixed before the run and
    // before the expected header is built from the same DateToStr call.
    FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    TempDir dir;
    WriteAll(dir / "a.mid", std::string(100000, 'a'));
    WriteAll(dir / "b.mid", "MThd b");
    auto a = Record(dir.path(), "a.mid", "First");
    auto b = Record(dir.path(), "b.mid", "First");
    const TExportOptions opt;
    const std::string archive = dir / "out.zip";

    RecordingZipHost host;
    ASSERT_EQ(ZipRecords(archive, {a.get(), b.get()}, opt, host), TZipOutcome::Done);
    EXPECT_EQ(host.started, (std::vector<std::string>{"a.mid", "b.mid"}));
    // Progress comes once per full block of 32768 bytes: a.mid gives 100000 / 32768 = 3, and
    // neither its remaining 1696 bytes nor the 6 bytes of b.mid add a call.
    EXPECT_EQ(host.parts, 100000 / 32768);
    std::vector<Entry> entries = ReadArchive(archive);
    ASSERT_EQ(entries.size(), 3u);
    // In a new archive the log is the first entry, ahead of the songs, although its text depends
    // on which of them could be added.
    EXPECT_EQ(entries[0].name, "midilog.txt");
    EXPECT_EQ(Find(entries, "a.mid")->data, std::string(100000, 'a'));
    EXPECT_EQ(Find(entries, "b.mid")->data, "MThd b");
    // Even the 6-byte b.mid, which gains nothing from compression, has to be deflated and not
    // merely stored.
    for (const Entry& e : entries)
        EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name;
    const std::string header = ExportHeaderText(opt, DateToStr(Date()));
    EXPECT_EQ(entries[0].data, header + Line(*a, opt) + Line(*b, opt));

    // The first file again with another artist: its old line goes, the
    // other's line and the header stay, the archive keeps one entry each.
    a->Artist = "Second";
    WriteAll(dir / "a.mid", "MThd a again");
    ASSERT_EQ(ZipRecords(archive, {a.get()}, opt, host), TZipOutcome::Done);
    entries = ReadArchive(archive);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(Find(entries, "a.mid")->data, "MThd a again");
    // b.mid now comes before a.mid, since a re-added file's line is dropped from its old place and
    // written at the end.
    EXPECT_EQ(Find(entries, "midilog.txt")->data, header + Line(*b, opt) + Line(*a, opt));
    EXPECT_TRUE(host.failures.empty());
}

TEST(ZipRun, FilesAreStoredAtTheHighestDeflateLevel)
{
    TempDir dir;
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "note " + std::to_string(i % 97) + " vel " + std::to_string(i % 13) + "\n";
    WriteAll(dir / "a.mid", text);
    auto a = Record(dir.path(), "a.mid", "A");
    RecordingZipHost host;
    ASSERT_EQ(ZipRecords(dir / "out.zip", {a.get()}, TExportOptions{}, host), TZipOutcome::Done);
    // Bits 1 and 2 of the local header's flags: 01 = maximum compression.
    const std::string raw = ReadAll(dir / "out.zip");
    // Walks the raw bytes from one local header signature to the next, because the flags wanted
    // here are not among what ReadArchive returns.
    std::size_t pos = raw.find(std::string("PK\x03\x04", 4));
    bool found = false;
    while (pos != std::string::npos) {
        // Two bytes, low one first, at offset 26 give the name's length, and the name starts at
        // offset 30: for "a.mid" the bytes 5 and 0 give 5. The casts keep a byte of 0x80 or more
        // from being sign-extended where char is signed.
        const std::uint16_t nameLen = std::uint8_t(raw[pos + 26]) | std::uint8_t(raw[pos + 27]) << 8;
        if (raw.compare(pos + 30, nameLen, "a.mid") == 0) {
            const std::uint16_t flags = std::uint8_t(raw[pos + 6]) | std::uint8_t(raw[pos + 7]) << 8;
            // Masking with 0x6 keeps bits 1 and 2; the result 0x2 means bit 1 is set and bit 2 is
            // clear.
            EXPECT_EQ(flags & 0x6, 0x2);
            found = true;
        }
        pos = raw.find(std::string("PK\x03\x04", 4), pos + 4);
    }
    // Without this the test would pass unchecked if the loop never met the header of a.mid.
    EXPECT_TRUE(found);
}

TEST(ZipRun, ADamagedArchiveIsReportedAndLeftAsItWas)
{
    TempDir dir;
    WriteAll(dir / "a.mid", "MThd");
    // Begins with a real local header signature but has no central directory, so a look at the
    // first bytes would accept it while opening it must fail.
    const std::string junk = "PK\x03\x04 this is not really an archive";
    WriteAll(dir / "bad.zip", junk);
    auto a = Record(dir.path(), "a.mid", "A");
    RecordingZipHost host;
    EXPECT_EQ(ZipRecords(dir / "bad.zip", {a.get()}, TExportOptions{}, host), TZipOutcome::Failed);
    EXPECT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(ReadAll(dir / "bad.zip"), junk);
    EXPECT_FALSE(tcr::FileExists(dir / "midilog.txt"));
}

TEST(ZipRun, AnEntryNamedWithAPathIsNotTheLogAndNothingIsWrittenOutside)
{
    TempDir dir;
    ::mkdir((dir / "inner").c_str(), 0755);
    // The archive sits one folder down so that "../midilog.txt", if it were ever unpacked beside
    // it, would land in the test's own folder, where the last check looks.
    const std::string archive = dir / "inner/out.zip";
    {
        int err = 0;
        zip_t* za = zip_open(archive.c_str(), ZIP_CREATE, &err);
        // libzip does not copy this buffer and reads it only in zip_close, so it must live until
        // then. The length passed below leaves out the closing NUL.
        static const char foreign[] = "foreign log\r\n";
        zip_file_add(za, "../midilog.txt", zip_source_buffer(za, foreign, sizeof foreign - 1, 0), 0);
        ASSERT_EQ(zip_close(za), 0);
    }
    WriteAll(dir / "a.mid", "MThd");
    auto a = Record(dir.path(), "a.mid", "A");
    RecordingZipHost host;
    const TExportOptions opt;
    ASSERT_EQ(ZipRecords(archive, {a.get()}, opt, host), TZipOutcome::Done);
    const std::vector<Entry> entries = ReadArchive(archive);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(Find(entries, "../midilog.txt")->data, "foreign log\r\n");
    // The log starts afresh with a header, and none of the foreign text is merged into it.
    EXPECT_EQ(Find(entries, "midilog.txt")->data, ExportHeaderText(opt, DateToStr(Date())) + Line(*a, opt));
    EXPECT_FALSE(tcr::FileExists(dir / "midilog.txt"));
}

TEST(ZipRun, ASecondFileOfTheSameNameIsReportedNotWrittenOverTheFirst)
{
    TempDir dir;
    ::mkdir((dir / "one").c_str(), 0755);
    ::mkdir((dir / "two").c_str(), 0755);
    WriteAll(dir / "one/song.mid", "first");
    WriteAll(dir / "two/song.mid", "second");
    WriteAll(dir / "two/other.mid", "other");
    auto first = Record(dir / "one", "song.mid", "A");
    auto second = Record(dir / "two", "song.mid", "B");
    auto other = Record(dir / "two", "other.mid", "C");

    RecordingZipHost refuse;
    // Answering no to the question about duplicates ends the whole run before an archive is
    // created, even though other.mid has no clash.
    refuse.skipDuplicates = false;
    EXPECT_EQ(ZipRecords(dir / "out.zip", {first.get(), second.get(), other.get()}, TExportOptions{}, refuse),
              TZipOutcome::Stopped);
    EXPECT_FALSE(tcr::FileExists(dir / "out.zip"));

    RecordingZipHost host;
    ASSERT_EQ(ZipRecords(dir / "out.zip", {first.get(), second.get(), other.get()}, TExportOptions{}, host),
              TZipOutcome::Done);
    // One question is asked for the run, and it names the shared file once.
    EXPECT_EQ(host.duplicates, std::vector<std::vector<std::string>>{{"song.mid"}});
    const std::vector<Entry> entries = ReadArchive(dir / "out.zip");
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_EQ(Find(entries, "song.mid")->data, "first");
    // First and last position being equal shows that the log has no second line for song.mid.
    EXPECT_EQ(Find(entries, "midilog.txt")->data.find("|song.mid"),
              Find(entries, "midilog.txt")->data.rfind("|song.mid"));
}

TEST(ZipRun, AMissingFileIsReportedAndLeftOutOfArchiveAndLog)
{
    TempDir dir;
    WriteAll(dir / "a.mid", "MThd");
    auto a = Record(dir.path(), "a.mid", "A");
    auto gone = Record(dir.path(), "gone.mid", "G");
    RecordingZipHost host;
    // The missing file comes first, so the run has to go on past it to reach a.mid, and still
    // counts as done.
    ASSERT_EQ(ZipRecords(dir / "out.zip", {gone.get(), a.get()}, TExportOptions{}, host), TZipOutcome::Done);
    ASSERT_EQ(host.fileReports.size(), 1u);
    EXPECT_NE(host.fileReports[0].find(dir / "gone.mid"), std::string::npos);
    const std::vector<Entry> entries = ReadArchive(dir / "out.zip");
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(Find(entries, "midilog.txt")->data.find("gone.mid"), std::string::npos);

    // Nothing left to add: the archive is not touched.
    RecordingZipHost none;
    // With no file left the outcome is Stopped, the same as after a refused question about
    // duplicates, and not Failed.
    EXPECT_EQ(ZipRecords(dir / "out.zip", {gone.get()}, TExportOptions{}, none), TZipOutcome::Stopped);
    EXPECT_EQ(ReadArchive(dir / "out.zip").size(), 2u);
}

TEST(ZipRun, APipeInASongsPlaceIsReportedWithoutWaitingForIt)
{
    TempDir dir;
    WriteAll(dir / "a.mid", "MThd");
    ASSERT_EQ(::mkfifo((dir / "pipe.mid").c_str(), 0644), 0);
    auto a = Record(dir.path(), "a.mid", "A");
    auto pipe = Record(dir.path(), "pipe.mid", "P");
    // Opening a pipe for reading normally blocks until someone opens it for writing. This thread
    // does so after 1500 ms; if nobody is reading by then, the non-blocking open fails at once and
    // the thread simply ends.
    std::thread writer([&] {
        // Lets a waiting open go on after a while, so the test ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const int fd = ::open((dir / "pipe.mid").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    RecordingZipHost host;
    const auto started = std::chrono::steady_clock::now();
    const TZipOutcome outcome = ZipRecords(dir / "out.zip", {pipe.get(), a.get()}, TExportOptions{}, host);
    const auto took = std::chrono::steady_clock::now() - started;
    // Joined before any ASSERT can leave the function: destroying a thread that is still joinable
    // ends the program, and the thread uses the local folder by reference.
    writer.join();
    EXPECT_EQ(outcome, TZipOutcome::Done);
    ASSERT_EQ(host.fileReports.size(), 1u);
    EXPECT_NE(host.fileReports[0].find("pipe.mid"), std::string::npos);
    // The limit lies below the writer's 1500 ms, so an open that waited for the writer could not
    // pass.
    EXPECT_LT(took, std::chrono::milliseconds(1000)); // it did not wait for a writer
    const std::vector<Entry> entries = ReadArchive(dir / "out.zip");
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(Find(entries, "pipe.mid"), nullptr);
}

TEST(ZipRun, CancelLeavesTheOldArchive)
{
    TempDir dir;
    WriteAll(dir / "a.mid", std::string(200000, 'a'));
    auto a = Record(dir.path(), "a.mid", "A");
    RecordingZipHost first;
    ASSERT_EQ(ZipRecords(dir / "out.zip", {a.get()}, TExportOptions{}, first), TZipOutcome::Done);
    const std::string before = ReadAll(dir / "out.zip");

    WriteAll(dir / "b.mid", std::string(200000, 'b'));
    auto b = Record(dir.path(), "b.mid", "B");
    RecordingZipHost host;
    // The cancel is seen once b.mid has started, so the run is dropped with its work begun.
    host.cancelOnStart = true;
    EXPECT_EQ(ZipRecords(dir / "out.zip", {b.get()}, TExportOptions{}, host), TZipOutcome::Cancelled);
    EXPECT_TRUE(host.failures.empty());
    EXPECT_EQ(ReadAll(dir / "out.zip"), before);
    // A temporary file left behind by the cancelled run would make this 4.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3); // a, b, out.zip
}

TEST(ZipArchive, AnOversizedEntryIsNotRead)
{
    TempDir dir;
    const std::string archive = dir / "big.zip";
    {
        // The inner block ends this object's life before the same file is opened again for
        // reading.
        TZipArchive zip(archive);
        zip.AddData("midilog.txt", std::string(5000, 'x'));
        zip.Commit();
    }
    TZipArchive zip(archive);
    std::string data;
    // The limit is in bytes of entry data: 5000 is over 4096, so the read throws and leaves the
    // caller's string empty. The same archive object can still be read afterwards, and a limit
    // equal to the size is enough.
    EXPECT_THROW(zip.ReadEntry("midilog.txt", data, 4096), EZipError);
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(zip.ReadEntry("midilog.txt", data, 5000));
    // Names are compared with case, and a name that is not there gives false, not an exception.
    EXPECT_FALSE(zip.ReadEntry("MIDILOG.TXT", data, 5000));
}
