// Fuzzes the database reader: any bytes as a ".dat" file must load without
// a crash, and whatever loaded must save and read back to the same file
// (a second save is byte for byte the first). Also runs the field scanner
// over the input with the first byte as delimiter and the second as quote.
#include "catalogue/Database.h"
#include "catalogue/TextRoutines.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace tcr;

namespace {

std::string g_dir;

void Setup()
{
    // In memory where there is such a folder: every save flushes to disk.
    std::string tmpl = DirectoryExists("/dev/shm") ? "/dev/shm/fuzz-database-XXXXXX" : "/tmp/fuzz-database-XXXXXX";
    g_dir = ::mkdtemp(tmpl.data()) ? tmpl : "/tmp";
    SetMessageBoxHandler([](const MessageBoxCall&) { return IDOK; });
    std::atexit([] {
        for (const char* name : {"/in.dat", "/a.dat", "/b.dat", "/a.dat$", "/b.dat$"})
            ::unlink((g_dir + name).c_str());
        ::rmdir(g_dir.c_str());
    });
}

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_database: %s\n", what);
        __builtin_trap();
    }
}

void ScanFields(std::string_view line, char delim, char quote)
{
    int pos = 1;
    std::string field;
    for (;;) {
        const int before = pos;
        try {
            NextField(line, pos, delim, quote, field);
        } catch (const EConvertError&) {
            return;
        }
        Check(pos > before && pos <= int(line.size()) + 1, "NextField did not move forward inside the line");
        Check(field.size() < line.size(), "field longer than its line");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (g_dir.empty())
        Setup();
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (size >= 2)
        ScanFields(std::string_view(input).substr(2), input[0], input[1] == 'n' ? '\0' : input[1]);

    const std::string in = g_dir + "/in.dat", a = g_dir + "/a.dat", b = g_dir + "/b.dat";
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
    }
    TMidiFileList list;
    LoadDatabase(nullptr, in, list, 100, nullptr);

    Check(SaveDatabase(a, list, '"', '\t'), "first save failed");
    TMidiFileList again;
    Check(LoadDatabase(nullptr, a, again, 100, nullptr), "saved database does not load");
    Check(again.size() == list.size(), "record count changed");
    Check(SaveDatabase(b, again, '"', '\t'), "second save failed");
    std::string sa, sb;
    ReadWholeFile(a, sa);
    ReadWholeFile(b, sb);
    Check(sa == sb, "second save differs from the first");
    return 0;
}
