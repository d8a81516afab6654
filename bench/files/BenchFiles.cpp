// The file manager's speed against the system's own tools, side by side in
// one run on a warm cache:
//   copy   1,000 songs and 20 files of 10 MB into an empty folder with the
//          copy run (log line per file included), against `cp` of the same
//          files (goal: at least 0.8x cp's throughput);
//   zip    1,000 songs into a new archive with the zip run (merged log
//          included), against `zip -9 -j` of the same files (goal: within
//          1.2x of zip's time);
//   drop   1,000 new songs dropped on the main window (a catalogue of
//          100,000 records), until they are in the catalogue and the file
//          list shows them (goal: under 1 s).
// Each figure is the best of several runs. Run by hand: build/bin/bench_files
// (BENCH_DIR picks the folder of the work files; default the temporary folder).
#include "app/FileTransfer.h"
#include "app/MainBlock.h"
#include "app/MainTunecrate.h"
#include "app/Resources.h"
#include "app/ZipRun.h"
#include "catalogue/Database.h"
#include "catalogue/Export.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/midi/MidiDevices.h"
#include "tests/support/SmfWriter.h"

#include <QApplication>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; the child processes get their environment through
// it.
extern char** environ;

using namespace tcr;
namespace fs = std::filesystem;

namespace {

constexpr int Songs = 1000;
constexpr int BigFiles = 20;
// 10,485,760 bytes, the same megabyte of 1 << 20 that the printed figures use.
constexpr std::size_t BigSize = 10u << 20;
// Both sides of the copy and the zip comparison run this often, and the fastest run of each
// counts.
constexpr int Runs = 7;

// Song-like bytes: a header and a run of note events with varied values.
std::string SongData(std::mt19937& r, std::size_t size)
{
    std::string d = "MThd";
    // The length is given because the text contains zero bytes; without it the string would end
    // before the first one.
    d += std::string("\0\0\0\6\0\1\0\2\1\xE0", 10);
    d += "MTrk";
    // Each event adds four bytes: a delay below 32, a note-on status with one of 16 channels, a
    // note from 36 to 83 and a velocity from 40 to 119.
    while (d.size() < size) {
        d += char(r() % 32);
        d += char(0x90 | (r() % 16));
        d += char(36 + r() % 48);
        d += char(40 + r() % 80);
    }
    // Cuts the overshoot. For 8000 bytes, 18 of header and 1996 events make 8002, so the last
    // event loses two bytes; the data is for copying and packing, not for playing.
    d.resize(size);
    return d;
}

// Owns the work folder and the records. The pointers from Refs() belong to this object and are
// valid only while it lives.
struct Files {
    std::string root, src;
    std::vector<std::unique_ptr<TMidiFile>> songs, big;
    std::uint64_t songBytes = 0, bigBytes = 0;

    Files()
    {
        const char* base = std::getenv("BENCH_DIR");
        // mkdtemp writes the real name over the X's, so it needs this writable string and not a
        // constant.
        std::string tmpl = std::string(base && *base ? base : fs::temp_directory_path().c_str()) +
                           "/tcr95-bench-files-XXXXXX";
        // An empty root is the sign of failure that main() checks before it starts any comparison.
        root = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
        src = root + "/src";
        fs::create_directories(src);
        // A fixed seed again, so each run works on the same sizes and contents.
        std::mt19937 r(95);
        auto add = [&](std::vector<std::unique_ptr<TMidiFile>>& list, const std::string& name,
                       const std::string& data) {
            // The temporary stream is closed at the end of this statement, so the file is complete
            // before its record is made.
            std::ofstream(src + "/" + name, std::ios::binary) << data;
            auto rec = std::make_unique<TMidiFile>();
            rec->Init();
            rec->Path = src;
            rec->Name = name;
            // The list has not grown yet, so its size is the index of this file: the first song
            // gets "Title 0".
            rec->Artist = "Artist " + std::to_string(list.size() % 97);
            rec->Title = "Title " + std::to_string(list.size());
            rec->Size = std::int32_t(data.size());
            list.push_back(std::move(rec));
        };
        for (int i = 0; i < Songs; ++i) {
            // Song sizes run from 8,000 to 67,999 bytes.
            const std::string data = SongData(r, 8000 + r() % 60000);
            songBytes += data.size();
            add(songs, "song" + std::to_string(i) + ".mid", data);
        }
        for (int i = 0; i < BigFiles; ++i) {
            const std::string data = SongData(r, BigSize);
            bigBytes += data.size();
            add(big, "big" + std::to_string(i) + ".mid", data);
        }
    }
    ~Files()
    {
        std::error_code ec;
        // The overload with an error code is used because an exception must not leave a
        // destructor.
        fs::remove_all(root, ec);
    }
    std::vector<TMidiFile*> Refs(bool withBig) const
    {
        std::vector<TMidiFile*> v;
        for (auto& s : songs)
            v.push_back(s.get());
        if (withBig)
            for (auto& b : big)
                v.push_back(b.get());
        return v;
    }
    // Built from Refs(), so the outside program gets the same files in the same order as our own
    // run.
    std::vector<std::string> Paths(bool withBig) const
    {
        std::vector<std::string> v;
        for (TMidiFile* rec : Refs(withBig))
            v.push_back(RecordFile(*rec));
        return v;
    }
};

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs a program with its arguments (no shell); the seconds it took, or -1.
double RunProgram(std::vector<std::string> args)
{
    // argv holds pointers into args, which was taken by value so that its text is writable and
    // lives until the function returns.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    // The argument array has to end with a null pointer.
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid;
    // A failed start is a non-zero return value, not -1 with errno. The p form looks the program
    // up in PATH.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double s = Seconds(t0);
    // Only a normal exit with code 0 yields a time; an error code or a death by signal gives -1,
    // which callers test with s < 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

// Empties the target so that every copy creates its files anew. The sync at the end writes out
// what earlier runs left pending, so that it does not slow down the next timed run.
void FreshFolder(const std::string& dir)
{
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    ::sync();
}

// A copy run with nobody to ask: every target is new; the log line is
// appended by the copy command's own log writer.
class QuietTransfer : public TTransferHost {
public:
    int AskReplace(const std::string&, bool) override { return raYes; }
    // Prints the problem and carries on, so a failed file shows on stderr and the run does not
    // wait for an answer.
    bool AskGoOn(const std::string& text) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        return true;
    }
    void ShowError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void ShowFile(const std::string&, const std::string&) override {}
    // Writes a real log line for each call, which keeps the cost of logging in the measured time.
    bool AppendLog(const std::string& folder, const TMidiFile& rec) override
    {
        return AppendToMidiLog(folder, rec, options);
    }
    TExportOptions options;
    void Moved(TMidiFile&, const std::string&) override {}
};

// Since Cancelled() is always false, ZipRecords reports an archive error as Failed, never as
// Cancelled.
class QuietZip : public TZipHost {
public:
    void FileStarted(const std::string&, std::int64_t) override {}
    void FilePart() override {}
    bool Cancelled() override { return false; }
    bool AskSkipDuplicates(const std::vector<std::string>&) override { return true; }
    void ReportFile(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void ReportFailure(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

void CompareCopy(const Files& f)
{
    const std::string dst = f.root + "/dst";
    const auto recs = f.Refs(true);
    // Start values far above any real time, so that the first run replaces them.
    double ours = 1e9, cp = 1e9;
    // The two programs take turns within each round, so a change in the machine's load tends to
    // touch both.
    for (int i = 0; i < Runs; ++i) {
        FreshFolder(dst);
        QuietTransfer host;
        const auto t0 = std::chrono::steady_clock::now();
        TQuietWork work;
        CopySelected(recs, dst, host, work);
        ours = std::min(ours, Seconds(t0));

        FreshFolder(dst);
        // With -t the target folder comes first, so the files can simply be appended.
        std::vector<std::string> args{"cp", "-t", dst};
        for (const std::string& p : f.Paths(true))
            args.push_back(p);
        const double s = RunProgram(args);
        // Gives up this comparison only; main() goes on with the next one.
        if (s < 0) {
            std::printf("copy: cp failed\n");
            return;
        }
        cp = std::min(cp, s);
    }
    const double mb = double(f.songBytes + f.bigBytes) / (1 << 20);
    const double files = double(recs.size());
    std::printf("copy %d songs + %d x 10 MB (%.0f MB):\n", Songs, BigFiles, mb);
    std::printf("  copy run  %7.3f s  %8.0f files/s  %7.0f MB/s\n", ours, files / ours, mb / ours);
    std::printf("  cp        %7.3f s  %8.0f files/s  %7.0f MB/s\n", cp, files / cp, mb / cp);
    // Throughput is the inverse of time, so cp's time stands on top: 2.0 s for cp against 2.5 s
    // for ours is 0.80x, which just meets the goal.
    std::printf("  throughput %.2fx of cp (goal >= 0.8)  %s\n", cp / ours, cp / ours >= 0.8 ? "ok" : "BELOW GOAL");
}

void CompareZip(const Files& f)
{
    const std::string archive = f.root + "/out.zip";
    const auto recs = f.Refs(false);
    double ours = 1e9, zip = 1e9;
    for (int i = 0; i < Runs; ++i) {
        // Without this, every run after the first would merge its log into the archive left by the
        // one before, instead of making a new one.
        fs::remove(archive);
        QuietZip host;
        const auto t0 = std::chrono::steady_clock::now();
        if (ZipRecords(archive, recs, TExportOptions{}, host) != TZipOutcome::Done) {
            std::printf("zip: the zip run failed\n");
            return;
        }
        ours = std::min(ours, Seconds(t0));

        // Our archive has the same path and must go first, or zip would update it rather than
        // create its own.
        fs::remove(archive);
        // -j stores bare file names, as ZipRecords does with the records' names; -9 asks for the
        // strongest compression and -q silences the line per file.
        std::vector<std::string> args{"zip", "-9", "-j", "-q", archive};
        for (const std::string& p : f.Paths(false))
            args.push_back(p);
        const double s = RunProgram(args);
        if (s < 0) {
            std::printf("zip: the zip program is not available\n");
            return;
        }
        zip = std::min(zip, s);
    }
    std::printf("zip %d songs (%.1f MB):\n", Songs, double(f.songBytes) / (1 << 20));
    std::printf("  zip run   %7.3f s\n", ours);
    std::printf("  zip -9 -j %7.3f s\n", zip);
    // Here the times are compared directly, so smaller is better: 1.2 s against 1.0 s for zip is
    // 1.20x, the limit.
    std::printf("  time %.2fx of zip's (goal <= 1.2)  %s\n", ours / zip, ours / zip <= 1.2 ? "ok" : "ABOVE GOAL");
}

// A real little song for the reader: a tempo, some notes, the end.
std::string DropSong(int seed)
{
    smf::File f;
    f.format = 0;
    smf::Track t;
    // The seed goes into the tempo and the title, so no two of the 1,000 songs have the same
    // contents.
    t.Tempo(0, 500000 + seed).Meta(0, 0x03, "Song " + std::to_string(seed));
    for (int i = 0; i < 200; ++i)
        t.NoteOn(i ? 24 : 0, i % 16, 36 + (seed + i) % 48, 100).NoteOff(24, i % 16, 36 + (seed + i) % 48);
    t.End();
    f.tracks.push_back(t);
    const smf::Bytes b = f.Build();
    return std::string(b.begin(), b.end());
}

void MeasureDrop(const Files& f)
{
    const std::string dir = f.root + "/drop";
    fs::create_directories(dir);
    QList<QUrl> urls;
    for (int i = 0; i < Songs; ++i) {
        const std::string name = dir + "/dropped" + std::to_string(i) + ".mid";
        // The files are written before the clock starts; the drop is charged for reading them
        // only.
        std::ofstream(name, std::ios::binary) << DropSong(i);
        urls << QUrl::fromLocalFile(QString::fromStdString(name));
    }
    TMidiFileList list;
    for (int i = 0; i < 100000; ++i) {
        auto r = std::make_unique<TMidiFile>();
        r->Init();
        r->Path = "/music/folder" + std::to_string(i % 3000);
        // These names and folders differ from those of the dropped files, so each dropped song is
        // new to the catalogue.
        r->Name = "song" + std::to_string(i) + ".mid";
        r->Artist = "Artist " + std::to_string(i % 2000);
        list.push_back(std::move(r));
    }
    const std::string db = f.root + "/large.dat";
    SaveDatabase(db, list, '"', '\t');
    // Set before the first window is made, so that the windows work with the settings of the work
    // folder and not with the user's.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(f.root));
    ProgramDir = QString::fromStdString(f.root + "/");

    double best = 1e9;
    // Each run loads the saved database into a new window, so it starts from 100,000 records again
    // and not from the result of the last drop.
    for (int run = 0; run < 3; ++run) {
        auto w = std::make_unique<TMainTunecrate>(QStringList{QString::fromStdString(db)}, nullptr);
        w->show();
        while (!w->FormEnabled())
            QApplication::processEvents();
        const auto t0 = std::chrono::steady_clock::now();
        w->DropFiles(urls, QPoint(10, w->height() - 10));
        // Handles the events the drop has queued, such as repaints, while the clock still runs.
        QApplication::processEvents();
        best = std::min(best, Seconds(t0));
        // 101,000 records are expected; any other count is printed, since the time would then not
        // stand for a full drop.
        if (w->Database.size() != 100000u + Songs)
            std::printf("drop: %zu records after the drop\n", w->Database.size());
        // Set before close(), because the next run needs the database file as it was first saved.
        w->QuitNoSave = true;
        w->close();
    }
    std::printf("drop %d songs onto a catalogue of 100,000:\n", Songs);
    std::printf("  %7.3f s  (goal < 1 s)  %s\n", best, best < 1 ? "ok" : "ABOVE GOAL");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Declared before the application object and so destroyed after it: the work folder is still
    // there while the application shuts down.
    Files files;
    if (files.root.empty()) {
        std::printf("cannot make the work folder\n");
        return 1;
    }
    // The copy and zip comparisons need no window, so they run before the application object is
    // made.
    CompareCopy(files);
    CompareZip(files);

    TApplication app(argc, argv);
    InitAppResources();
    InitialiseApplication(app);
    UseTestMidiDevices(true);
    // Prints message boxes and answers them with OK, as nobody is there to close them.
    SetMessageBoxHandler([](const MessageBoxCall& c) {
        std::fprintf(stderr, "%s: %s\n", c.caption.c_str(), c.text.c_str());
        return IDOK;
    });
    MeasureDrop(files);
    return 0;
}
