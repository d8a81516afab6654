// File trees and a scripted song reader for the folder scan's tests. A
// "song" file holds what the reader is to say about it:
//   "ok;<maker>;<title rule>;<first track>;<ms>;<type bits>"
//   "bad;<error name>"
//   "raise"
// A file the reader cannot open (a folder, a file gone) fails as "File Open".
#pragma once

#include "catalogue/FolderScan.h"
#include "platform/core/Exceptions.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tcr::test {

class ScriptedReader final : public TSongReader {
public:
    TSongInfo Read(const std::string& path, bool withTitle) override
    {
        ++reads;
        TSongInfo info;
        std::ifstream in(path);
        std::string line;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !std::getline(in, line)) {
            info.ErrorName = "File Open";
            return info;
        }
        std::vector<std::string> f;
        std::stringstream parts(line);
        for (std::string p; std::getline(parts, p, ';');)
            f.push_back(p);
        f.resize(6);
        if (f[0] == "raise") {
            info.Raised = std::make_exception_ptr(Exception("Out of buffers"));
        } else if (f[0] == "ok") {
            info.Ok = true;
            info.Maker = f[1];
            if (withTitle)
                info.Title = f[2];
            info.FirstTrackName = f[3];
            info.TotalTime = f[4].empty() ? 0 : std::stoi(f[4]);
            info.TypeFlags = std::uint8_t(f[5].empty() ? 0 : std::stoi(f[5]));
        } else {
            info.ErrorName = f[1];
        }
        return info;
    }
    std::atomic<int> reads{0};
};

// Workers for the read-ahead, each a scripted reader.
inline TSongReaderFactory ScriptedWorkers(int count)
{
    return [count] {
        std::vector<std::unique_ptr<TSongReader>> r;
        for (int i = 0; i < count; ++i)
            r.push_back(std::make_unique<ScriptedReader>());
        return r;
    };
}

class ScanTest : public ::testing::Test {
protected:
    // The real path of the temporary folder (it may lie behind a link).
    std::string Root() const { return std::filesystem::canonical(tmp.path()).string(); }
    std::string At(const std::string& rel) const { return Root() + "/" + rel; }
    void Folder(const std::string& rel) const { std::filesystem::create_directories(At(rel)); }
    void Song(const std::string& rel, const std::string& script = "ok;;;;0;0") const
    {
        std::filesystem::create_directories(std::filesystem::path(At(rel)).parent_path());
        WriteAll(At(rel), script + "\n");
    }
    TMidiFile* Record(const std::string& folder, const std::string& name)
    {
        db.push_back(std::make_unique<TMidiFile>());
        TMidiFile* r = db.back().get();
        r->Init();
        r->Path = folder;
        r->Name = name;
        return r;
    }
    void Run(const TScanOptions& options = {}, const std::string& dir = "")
    {
        scan.Run(dir.empty() ? Root() : dir, options, reader, workers, progress);
    }
    static std::vector<std::string> Names(const std::vector<TMidiFile*>& list)
    {
        std::vector<std::string> out;
        for (const TMidiFile* r : list)
            out.push_back(r->Name);
        return out;
    }
    std::vector<std::string> DatabaseNames() const
    {
        std::vector<std::string> out;
        for (const auto& r : db)
            out.push_back(r->Name);
        return out;
    }

    TempDir tmp;
    TMidiFileList db;
    TFolderScan scan{db};
    ScriptedReader reader;
    TSongReaderFactory workers;
    TScanProgress progress;
};

} // namespace tcr::test
