// bench_scan: the folder scan of a tree of generated songs, measured beside
// a plain recursive walk that opens and reads every file into memory, in
// the same run on a warm cache.
//   bench_scan [files]     (default 10,000 files, 100 to a folder)
// Prints, best of three runs each: the plain walk, a quick scan (the walk
// and the records without reading), the scan through a player, the scan
// reading alone,
// the scan with its read-ahead, the rescan of the same tree (every file
// skipped), and that rescan with a catalogue of 100,000 records, with
// files per second and the ratio of each scan to the plain walk.
#include "catalogue/FolderScan.h"
#include "catalogue/ScanReadAhead.h"
#include "midi/Midiplay.h"
#include "midi/SongReader.h"
#include "tests/support/SongGen.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace tcr;

namespace {

// Reads through a player, as the properties dialog does, for comparison.
class TPlayerReader final : public TSongReader {
public:
    TSongInfo Read(const std::string& path, bool withTitle) override
    {
        const bool ok = player_.LoadFile(path);
        return SongInfoOf(player_, ok, withTitle);
    }

private:
    TMidiPlayer player_;
};

double Seconds(const std::function<void()>& f)
{
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Songs of 4 to 14 tracks and 300 to 1,400 events a track (about 4 to 60
// KB, 23 KB on average), in artist folders of albums.
std::uint64_t MakeTree(const std::string& root, int files)
{
    std::uint64_t bytes = 0;
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < files; ++i) {
        const std::string dir = root + "/artist" + std::to_string(i / 1000) + "/album" + std::to_string(i / 100 % 10);
        if (i % 100 == 0)
            std::filesystem::create_directories(dir);
        smf::SongOptions o;
        o.format = pick(0, 3) == 0 ? 0 : 1;
        o.tracks = pick(4, 14);
        o.eventsPerTrack = pick(300, 1400);
        o.tempos = pick(0, 6);
        o.lyrics = pick(0, 4) == 0;
        const std::string name = dir + "/song" + std::to_string(i) + (i % 9 == 0 ? ".kar" : ".mid");
        const smf::Bytes data = smf::RandomSong(std::uint32_t(i + 1), o).Build();
        smf::WriteFile(name, data);
        bytes += data.size();
        if (i % 50 == 0) // some other files the scan passes over
            smf::WriteFile(dir + "/notes" + std::to_string(i) + ".txt", smf::Bytes{'h', 'i'});
    }
    return bytes;
}

// The yardstick: every file opened and read whole.
std::uint64_t PlainWalk(const std::string& path)
{
    std::uint64_t total = 0;
    DIR* d = ::opendir(path.c_str());
    if (!d)
        return 0;
    std::vector<char> buf;
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        const std::string full = path + "/" + e->d_name;
        if (e->d_type == DT_DIR) {
            total += PlainWalk(full);
            continue;
        }
        const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        ::fstat(fd, &st);
        buf.resize(std::size_t(st.st_size));
        std::size_t got = 0;
        while (got < buf.size()) {
            const ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        ::close(fd);
        total += got;
    }
    ::closedir(d);
    return total;
}

double Best(int runs, const std::function<void()>& f)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, Seconds(f));
    return best;
}

struct Result {
    std::size_t added = 0, skipped = 0, corrupt = 0;
};

template <class Reader = TSongInfoReader>
Result Scan(TMidiFileList& db, const std::string& root, int threads, bool quick = false)
{
    TFolderScan scan(db);
    Reader reader;
    TScanProgress progress;
    TSongReaderFactory workers;
    if (threads > 0)
        workers = [threads] {
            std::vector<std::unique_ptr<TSongReader>> r;
            for (int i = 0; i < threads; ++i)
                r.push_back(std::make_unique<Reader>());
            return r;
        };
    TScanOptions options;
    options.Quick = quick;
    scan.Run(root, options, reader, workers, progress);
    return {scan.Added.size(), scan.Skipped.size(), scan.Corrupt.size()};
}

void Print(const char* what, double s, int files, double walk)
{
    std::printf("%-44s %8.3f s %10.0f files/s", what, s, files / s);
    if (walk > 0)
        std::printf("   %5.2f x the walk", s / walk);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    char tmpl[] = "/tmp/bench_scan_XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    if (!made)
        return 1;
    const std::string root = made;
    std::printf("making %d songs ...\n", files);
    const std::uint64_t bytes = MakeTree(root, files);
    std::printf("%d songs, %.1f MB, %.1f KB on average\n", files, bytes / 1e6, bytes / 1024.0 / files);
    const int threads = TScanReadAhead::DefaultThreads();

    PlainWalk(root); // warm the cache
    const double walk = Best(3, [&] { PlainWalk(root); });
    Print("plain walk reading every file", walk, files, 0);

    Result r;
    const double quick = Best(3, [&] {
        TMidiFileList db;
        r = Scan(db, root, 0, true);
    });
    Print("quick scan (records made, no file read)", quick, files, walk);
    const double player = Best(3, [&] {
        TMidiFileList db;
        r = Scan<TPlayerReader>(db, root, 0);
    });
    Print("scan through a player, reading alone", player, files, walk);
    const double alone = Best(3, [&] {
        TMidiFileList db;
        r = Scan(db, root, 0);
    });
    Print("scan, reading alone", alone, files, walk);

    TMidiFileList db;
    const double ahead = Best(3, [&] {
        db.clear();
        r = Scan(db, root, threads);
    });
    char label[80];
    std::snprintf(label, sizeof label, "scan, read-ahead on %d threads", threads);
    Print(label, ahead, files, walk);
    if (int(r.added) != files || r.corrupt != 0)
        std::printf("  unexpected: %zu added, %zu corrupt\n", r.added, r.corrupt);

    const double rescan = Best(3, [&] { r = Scan(db, root, threads); });
    Print("rescan, every file skipped", rescan, files, walk);
    if (int(r.skipped) != files || r.added != 0)
        std::printf("  unexpected: %zu skipped, %zu added\n", r.skipped, r.added);

    // The same rescan with the catalogue grown to 100,000 records.
    for (int i = int(db.size()); i < 100000; ++i) {
        auto rec = std::make_unique<TMidiFile>();
        rec->Init();
        rec->Path = "/elsewhere/folder" + std::to_string(i / 100);
        rec->Name = "other" + std::to_string(i) + ".mid";
        db.push_back(std::move(rec));
    }
    const double big = Best(3, [&] { r = Scan(db, root, threads); });
    Print("rescan, catalogue of 100,000 records", big, files, walk);

    std::printf("goals: scan within 1.5 x the walk (%s), rescan under 0.5 s (%s)\n",
                ahead <= 1.5 * walk ? "met" : "missed", rescan < 0.5 && big < 0.5 ? "met" : "missed");
    std::filesystem::remove_all(root);
    return 0;
}
