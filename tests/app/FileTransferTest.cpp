// Copy and move runs over selected records: the replace question per file,
// cancel, the copy log, refusals of a file onto itself, failures that leave
// the source and the old target, record updates after a move, and the
// folder histories.
#include "app/FileTransfer.h"
#include "catalogue/Export.h"
#include "platform/core/DateTime.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "tests/support/TempDir.h"

#include <deque>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tcr;
using tcr::test::ReadAll;
using tcr::test::TempDir;
using tcr::test::WriteAll;

namespace {

// Answers the questions from scripts and records what the run showed.
class ScriptedHost : public TTransferHost {
public:
    std::deque<int> replaceAnswers;   // answers of the replace question, in turn
    std::deque<bool> goOnAnswers;     // answers of the error boxes
    std::vector<std::pair<std::string, bool>> replaceAsked; // name, single-file mode
    std::vector<std::string> errors;  // every error box's text
    std::vector<std::string> shown;   // the first label of each file that went ahead
    std::vector<std::pair<std::string, std::string>> moved; // name, old folder
    TExportOptions log;

    // The question is recorded before the script is looked at, so one without a scripted answer
    // still counts. It then gets raCancel, which ends a run instead of letting it replace files
    // the test did not plan for.
    int AskReplace(const std::string& name, bool single) override
    {
        replaceAsked.emplace_back(name, single);
        if (replaceAnswers.empty())
            return raCancel;
        const int a = replaceAnswers.front();
        replaceAnswers.pop_front();
        return a;
    }
    // Here an empty script means yes, the opposite of AskReplace: a run goes on after an error
    // unless the test says otherwise.
    bool AskGoOn(const std::string& text) override
    {
        errors.push_back(text);
        if (goOnAnswers.empty())
            return true;
        const bool a = goOnAnswers.front();
        goOnAnswers.pop_front();
        return a;
    }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowFile(const std::string& line1, const std::string&) override { shown.push_back(line1); }
    // The line is really written to the target folder's log, so the tests can read the file back
    // through LoggedNames.
    bool AppendLog(const std::string& folder, const TMidiFile& rec) override
    {
        return AppendToMidiLog(folder, rec, log);
    }
    void Moved(TMidiFile& rec, const std::string& oldPath) override { moved.emplace_back(rec.Name, oldPath); }
};

// Two temporary folders with records for the files in the first. Each file holds "new " and its
// own name, so the content of a target tells which source it came from, or "old" that it was not
// replaced.
struct Songs {
    TempDir src, dst;
    std::vector<std::unique_ptr<TMidiFile>> records;

    explicit Songs(std::initializer_list<const char*> names)
    {
        for (const char* n : names) {
            WriteAll(src / n, std::string("new ") + n);
            auto r = std::make_unique<TMidiFile>();
            r->Init();
            r->Path = src.path();
            r->Name = n;
            r->Artist = "Artist";
            records.push_back(std::move(r));
        }
    }
    // The pointers refer to records that this struct owns and are good only as long as it lives.
    // Records that a test appends later are included, in their order.
    std::vector<TMidiFile*> All() const
    {
        std::vector<TMidiFile*> v;
        for (auto& r : records)
            v.push_back(r.get());
        return v;
    }
    // Lines of the target's log after its header.
    std::vector<std::string> LoggedNames() const
    {
        // The names come in the order of the records, not of the log, and a song that was logged
        // twice is listed twice. A test can therefore see both missing and repeated lines.
        std::vector<std::string> names;
        const std::string log = ReadAll(dst / "midilog.txt");
        for (const auto& r : records) {
            std::size_t at = 0;
            // The bar before the name and the space after it mark the start and end of the name in
            // its column. Without the bar, "a.mid" would also be found at the end of a longer
            // name.
            while ((at = log.find("|" + r->Name + " ", at)) != std::string::npos) {
                names.push_back(r->Name);
                // The next search starts one character further on; from the same place it would
                // find the same line forever.
                ++at;
            }
        }
        return names;
    }
};

// Root may write to a folder whatever its permission bits say, so a test that relies on a
// read-only folder has to know.
bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

// Counts the records done and presses Cancel once a number of them is.
class CountingWork : public TWorkProgress {
public:
    // A negative number never cancels. With 1 the run is cancelled as soon as one record is
    // reported done; with 0 it would be cancelled from the start.
    int cancelAfter = -1;
    int done = 0;
    // How often the run called KeepGoing, which the tests compare with the number of files copied.
    int catchUps = 0;
    void Progress(std::int64_t d, std::int64_t) override { done = int(d); }
    bool KeepGoing() override
    {
        ++catchUps;
        return !Cancelled();
    }
    bool Cancelled() const override { return cancelAfter >= 0 && done >= cancelAfter; }
};

} // namespace

TEST(CopyRun, EachReplaceAnswerDecidesOverItsFileAndTheRest)
{
    // Each case gives the answers in turn and what has to follow from them: which targets were
    // replaced, how many questions came up and how many records were counted as done.
    struct Case {
        const char* what;
        std::deque<int> answers;
        std::vector<std::string> replaced; // files whose target holds the new copy
        int questions;
        int advanced;
    };
    const Case cases[] = {
        {"yes, no, yes", {raYes, raNo, raYes}, {"a.mid", "c.mid"}, 3, 3},
        {"yes to all asks once", {raYesToAll}, {"a.mid", "b.mid", "c.mid"}, 1, 3},
        {"no, then cancel stops at once", {raNo, raCancel}, {}, 2, 1},
        {"the window closed without an answer stops", {2}, {}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Songs s{"a.mid", "b.mid", "c.mid"};
        // All three targets exist beforehand, so each file would raise the question if the run got
        // that far.
        for (const char* n : {"a.mid", "b.mid", "c.mid"})
            WriteAll(s.dst / n, "old");
        ScriptedHost host;
        host.replaceAnswers = c.answers;
        CountingWork work;
        CopySelected(s.All(), s.dst.path(), host, work);
        EXPECT_EQ(int(host.replaceAsked.size()), c.questions);
        for (const auto& q : host.replaceAsked)
            EXPECT_FALSE(q.second) << "several files ask with all four answers";
        // A file skipped with No counts as done, the one answered with Cancel does not. In "no,
        // then cancel" a.mid makes the count 1, b.mid ends the run, and c.mid is not asked about.
        EXPECT_EQ(work.done, c.advanced);
        // KeepGoing is called once for each of these small files that is copied, and not for those
        // left alone.
        EXPECT_EQ(work.catchUps, int(c.replaced.size()));
        for (const char* n : {"a.mid", "b.mid", "c.mid"}) {
            const bool replaced = std::find(c.replaced.begin(), c.replaced.end(), n) != c.replaced.end();
            EXPECT_EQ(ReadAll(s.dst / n), replaced ? std::string("new ") + n : "old") << n;
            EXPECT_EQ(ReadAll(s.src / n), std::string("new ") + n);
        }
        // A file that was not replaced must not appear in the log either.
        EXPECT_EQ(s.LoggedNames(), c.replaced);
    }
}

TEST(CopyRun, NewLogGetsItsHeaderOnceAndOneLinePerCopiedSong)
{
    // The date in the log uses this program-wide setting, so it is set here and not left to the
    // system.
    FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    Songs s{"one.mid", "two.mid"};
    ScriptedHost host;
    TQuietWork work;
    // Two separate runs go to the same folder. The first has to create the log with its header,
    // the second only to add its line.
    CopySelected({s.records[0].get()}, s.dst.path(), host, work);
    CopySelected({s.records[1].get()}, s.dst.path(), host, work);
    const std::string log = ReadAll(s.dst / "midilog.txt");
    EXPECT_EQ(log.rfind("Midifile File Log, created on ", 0), 0u);
    // The search starts at 1 to pass over the header at the very beginning; any other hit would be
    // a second header.
    EXPECT_EQ(log.find("Midifile File Log", 1), std::string::npos);
    EXPECT_EQ(s.LoggedNames(), (std::vector<std::string>{"one.mid", "two.mid"}));
    EXPECT_TRUE(host.errors.empty());
}

TEST(CopyRun, CancelAfterAFileEndsTheRunThere)
{
    Songs s{"a.mid", "b.mid", "c.mid"};
    ScriptedHost host;
    CountingWork work;
    // Cancel counts as pressed once a.mid is reported done. That file is complete and logged, and
    // b.mid must not be started.
    work.cancelAfter = 1;
    CopySelected(s.All(), s.dst.path(), host, work);
    EXPECT_EQ(host.shown, std::vector<std::string>{"a.mid"});
    EXPECT_TRUE(tcr::FileExists(s.dst / "a.mid"));
    EXPECT_FALSE(tcr::FileExists(s.dst / "b.mid"));
    EXPECT_EQ(s.LoggedNames(), std::vector<std::string>{"a.mid"});
}

TEST(CopyRun, AFileReachedThroughALinkedFolderIsNotCopiedOrMovedOntoItself)
{
    Songs s{"a.mid", "b.mid"};
    const std::string linked = s.dst / "linked";
    // The link gives the source folder a second path. Comparing the two paths as text would call
    // them different, so the run has to recognise the folder itself.
    ASSERT_EQ(::symlink(s.src.path().c_str(), linked.c_str()), 0);
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        ScriptedHost host;
        // No after the first refusal ends the run, which is why there is one error although two
        // files were selected.
        host.goOnAnswers = {false};
        TQuietWork work;
        (move ? MoveSelected : CopySelected)(s.All(), linked, host, work);
        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_EQ(host.errors[0], std::string("You cannot ") + (move ? "move" : "copy") +
                                      " a.mid, the source and destination folders are the same.\r\r"
                                      "Do you want to try to " + (move ? "move" : "copy") +
                                      " the other selected files?");
        EXPECT_TRUE(host.replaceAsked.empty());
        EXPECT_TRUE(host.moved.empty());
        EXPECT_EQ(ReadAll(s.src / "a.mid"), "new a.mid");
        EXPECT_EQ(s.records[0]->Path, s.src.path());
    }
    // The target is the source folder under another name, so a log written by the refused copy
    // would have turned up here.
    EXPECT_FALSE(tcr::FileExists(s.src / "midilog.txt"));
    // The single-file commands refuse it too.
    ScriptedHost host;
    // The copy takes the full path of the target file, the move takes the folder and the file name
    // apart.
    EXPECT_FALSE(CopyFileTo(*s.records[0], linked + "/a.mid", host));
    EXPECT_FALSE(MoveFileTo(*s.records[0], linked, "a.mid", host));
    EXPECT_EQ(host.errors, (std::vector<std::string>{
                               "You cannot copy a.mid, the source and destination folders are the same.",
                               "You cannot move a.mid, the source and destination folders are the same."}));
    EXPECT_EQ(ReadAll(s.src / "a.mid"), "new a.mid");
}

TEST(CopyRun, AFullDiskAsksToGoOnAndKeepsTheOldTarget)
{
    Songs s{"a.mid", "b.mid"};
    WriteAll(s.dst / "a.mid", "old");
    ScriptedHost host;
    // Yes to the replace question is needed for the run to get as far as writing a.mid.
    host.replaceAnswers = {raYes};
    host.goOnAnswers = {false};
    // Stands in for the real write and fails the way a full disk does, with errno set to ENOSPC.
    host.Writer = [](int, const char*, std::size_t) {
        errno = ENOSPC;
        return false;
    };
    TQuietWork work;
    CopySelected(s.All(), s.dst.path(), host, work);
    EXPECT_EQ(host.errors, std::vector<std::string>{
                               "The file a.mid could not be copied.\rCheck if the source and destination folders are "
                               "available.\r\rDo you want to try to copy the other selected files?"});
    // The user agreed to replace this file, yet its old content must survive a copy that did not
    // finish.
    EXPECT_EQ(ReadAll(s.dst / "a.mid"), "old");
    EXPECT_FALSE(tcr::FileExists(s.dst / "b.mid")); // No ended the run
    EXPECT_FALSE(tcr::FileExists(s.dst / "midilog.txt"));
    EXPECT_EQ(ReadAll(s.src / "a.mid"), "new a.mid");
}

TEST(CopyRun, AnUnwritableTargetFolderIsReportedAndTheSourceStays)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "folder permissions do not bind root";
    Songs s{"a.mid"};
    ::chmod(s.dst.path().c_str(), 0555);
    ScriptedHost host;
    EXPECT_FALSE(CopyFileTo(*s.records[0], s.dst / "a.mid", host));
    EXPECT_FALSE(MoveFileTo(*s.records[0], s.dst.path(), "a.mid", host));
    ::chmod(s.dst.path().c_str(), 0755);
    // The folder is writable again before this line, because a failing ASSERT leaves the test at
    // once and would leave the folder read-only.
    ASSERT_EQ(host.errors.size(), 2u);
    EXPECT_EQ(host.errors[1], "The file a.mid could not be moved.\rCheck if the source and the destination folders "
                              "are available.");
    EXPECT_EQ(ReadAll(s.src / "a.mid"), "new a.mid");
    EXPECT_EQ(s.records[0]->Path, s.src.path());
}

TEST(MoveRun, ASecondSelectedFileOfTheSameNameNeverReplacesTheFirst)
{
    // Two folders hold a song of the same name; with Yes to All given for
    // a file that was there before, the run must not replace the song it
    // has just moved (it would be gone for good) nor log it twice.
    for (const bool move : {true, false}) {
        // Both runs are tried on fresh folders: the move could lose a song for good, the copy
        // could also log it twice.
        Songs s({"old.mid", "same.mid"});
        TempDir other;
        WriteAll(other / "same.mid", "the other same.mid");
        // A copy of the record of same.mid, pointed at the second folder. It comes last in the
        // selection, after the song whose name it shares.
        auto second = std::make_unique<TMidiFile>(*s.records[1]);
        second->Path = other.path();
        s.records.push_back(std::move(second));
        WriteAll(s.dst / "old.mid", "was there");
        ScriptedHost host;
        // One answer is enough for old.mid. A second question would find the script empty, get
        // raCancel and stop the run, and the count of 3 below would fail.
        host.replaceAnswers = {raYesToAll};
        CountingWork work;
        if (move)
            MoveSelected(s.All(), s.dst.path(), host, work);
        else
            CopySelected(s.All(), s.dst.path(), host, work);
        // The first same.mid stays in the target although Yes to All was given before it.
        EXPECT_EQ(ReadAll(s.dst / "same.mid"), "new same.mid") << move;
        EXPECT_EQ(ReadAll(other / "same.mid"), "the other same.mid") << move;
        EXPECT_EQ(s.records[2]->Path, other.path()) << move;
        // The refusal is reported as an error and not asked as a replace question. With no
        // scripted answer the host says to go on.
        ASSERT_EQ(host.errors.size(), 1u) << move;
        EXPECT_NE(host.errors[0].find("same.mid"), std::string::npos) << host.errors[0];
        // The refused file counts as done too, so the progress reaches the end.
        EXPECT_EQ(work.done, 3) << move;
        if (!move) {
            const std::string log = ReadAll(s.dst / "midilog.txt");
            const std::size_t first = log.find("|same.mid ");
            EXPECT_NE(first, std::string::npos);
            EXPECT_EQ(log.find("|same.mid ", first + 1), std::string::npos) << log;
        }
    }
}

TEST(MoveRun, MovedRecordsPointAtTheirNewFolderAndTheOthersStay)
{
    Songs s{"a.mid", "b.mid", "c.mid"};
    WriteAll(s.dst / "b.mid", "old");
    ScriptedHost host;
    // Only b.mid has a target in its way, so one answer covers the whole run.
    host.replaceAnswers = {raNo};
    TQuietWork work;
    MoveSelected(s.All(), s.dst.path() + "/", host, work);
    // The host hears of a file after its move and gets the old folder, which the record itself no
    // longer holds. The skipped b.mid is not reported.
    EXPECT_EQ(host.moved, (std::vector<std::pair<std::string, std::string>>{{"a.mid", s.src.path()},
                                                                             {"c.mid", s.src.path()}}));
    EXPECT_EQ(s.records[0]->Path, s.dst.path()); // without the trailing "/"
    EXPECT_EQ(s.records[1]->Path, s.src.path());
    EXPECT_EQ(ReadAll(s.dst / "a.mid"), "new a.mid");
    EXPECT_EQ(ReadAll(s.dst / "b.mid"), "old");
    EXPECT_FALSE(tcr::FileExists(s.src / "a.mid"));
    EXPECT_TRUE(tcr::FileExists(s.src / "b.mid"));
    EXPECT_FALSE(tcr::FileExists(s.dst / "midilog.txt")); // moves keep no log
}

TEST(SingleFile, ReplaceIsAskedInSingleFileModeAndAMoveCanRename)
{
    Songs s{"a.mid"};
    WriteAll(s.dst / "a.mid", "old");
    ScriptedHost host;
    host.replaceAnswers = {raCancel, raNo}; // single-file "No", then its "Yes"
    EXPECT_FALSE(CopyFileTo(*s.records[0], s.dst / "a.mid", host));
    EXPECT_EQ(ReadAll(s.dst / "a.mid"), "old");
    EXPECT_TRUE(CopyFileTo(*s.records[0], s.dst / "a.mid", host));
    EXPECT_EQ(ReadAll(s.dst / "a.mid"), "new a.mid");
    EXPECT_EQ(host.replaceAsked,
              (std::vector<std::pair<std::string, bool>>{{"a.mid", true}, {"a.mid", true}}));
    // Two attempts, one line: the copy that was declined left nothing in the log.
    EXPECT_EQ(s.LoggedNames(), std::vector<std::string>{"a.mid"});

    // Same folder, another name: a rename that updates the record's name.
    ASSERT_TRUE(MoveFileTo(*s.records[0], s.src.path(), "Renamed.MID", host));
    // The record has to follow the file, or it would point at a name that is gone. No replace
    // question came up, since the empty script would have answered Cancel and the move would have
    // failed.
    EXPECT_EQ(s.records[0]->Name, "Renamed.MID");
    EXPECT_EQ(s.records[0]->Path, s.src.path());
    EXPECT_EQ(ReadAll(s.src / "Renamed.MID"), "new a.mid");
    EXPECT_FALSE(tcr::FileExists(s.src / "a.mid"));
}

TEST(History, KeepsFiveMostRecentFirstWithTheirCase)
{
    TStringList h;
    for (const char* f : {"/m/1", "/m/2", "/m/3", "/m/4", "/m/5"})
        AddToHistory(f, h);
    AddToHistory("/m/6", h); // the oldest falls off
    // Six folders were added and five stay: "/m/1", the oldest, is gone. Each entry in the text
    // ends with a line break.
    EXPECT_EQ(h.Text(), "/m/6\r\n/m/5\r\n/m/4\r\n/m/3\r\n/m/2\r\n");
    AddToHistory("/m/4", h); // the third moves to the top, five stay
    // A folder that is already in the list is moved and not added a second time, so nothing falls
    // off the end.
    EXPECT_EQ(h.Text(), "/m/4\r\n/m/6\r\n/m/5\r\n/m/3\r\n/m/2\r\n");
    TStringList c;
    AddToHistory("/Songs", c);
    AddToHistory("/songs", c); // another folder on this system
    // The two names differ only in case and both stay, the later one first.
    EXPECT_EQ(c.Text(), "/songs\r\n/Songs\r\n");
}

namespace {

// Plays the user and the trash for the delete runs and notes what was asked, trashed and deleted.
// Unlike the transfer host it answers No when the script is empty, so nothing is deleted for good
// unless a test says so.
class DeleteHost : public TDeleteHost {
public:
    bool trashWorks = true;
    std::vector<bool> forGood; // answers, in turn
    std::vector<std::string> trashed, asked, deleted, errors;

    // The real check is used, so a missing file is reported through a message box, which a test
    // has to catch with its own handler.
    bool CheckFile(const std::string& fileName) override { return tcr::CheckFile(nullptr, fileName, false); }
    bool MoveToTrash(const std::string& fileName) override
    {
        if (!trashWorks)
            return false;
        trashed.push_back(fileName);
        // The file is removed outright in place of going to a real trash, and the result tells the
        // run whether that worked.
        return ::unlink(fileName.c_str()) == 0;
    }
    bool AskDeleteForGood(const std::string& name) override
    {
        asked.push_back(name);
        const bool a = !forGood.empty() && forGood.front();
        if (!forGood.empty())
            forGood.erase(forGood.begin());
        return a;
    }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    // The name is read from the record here, so the record must still exist when the run reports
    // it.
    void Deleted(TMidiFile* rec) override { deleted.push_back(rec->Name); }
};

} // namespace

TEST(DeleteRun, AMissingFileStopsTheRunAfterTheFilesBeforeIt)
{
    Songs s{"a.mid", "b.mid", "c.mid"};
    ::unlink((s.src / "b.mid").c_str());
    std::vector<MessageBoxCall> boxes;
    // The missing file raises a message box, which would otherwise wait for a user. The handler
    // notes it and answers OK.
    auto old = SetMessageBoxHandler([&](const MessageBoxCall& c) {
        boxes.push_back(c);
        return IDOK;
    });
    DeleteHost host;
    DeleteFiles(s.All(), host);
    // The earlier handler goes back before the checks, so a failing ASSERT cannot leave one behind
    // that refers to this test's local variables.
    SetMessageBoxHandler(old);
    EXPECT_EQ(host.deleted, std::vector<std::string>{"a.mid"});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot find file " + (s.src / "b.mid") + ".");
    EXPECT_EQ(boxes[0].caption, "File Error...");
    // The run stops at b.mid, so c.mid is not touched although it could have been deleted.
    EXPECT_TRUE(tcr::FileExists(s.src / "c.mid"));
}

TEST(DeleteRun, AFileThatCannotBeTrashedIsDeletedForGoodOnlyWhenAgreed)
{
    Songs s{"a.mid", "b.mid"};
    DeleteHost host;
    host.trashWorks = false;
    // Yes for a.mid, No for b.mid, in the order of the selection.
    host.forGood = {true, false};
    DeleteFiles(s.All(), host);
    EXPECT_EQ(host.asked, (std::vector<std::string>{"a.mid", "b.mid"}));
    EXPECT_EQ(host.deleted, std::vector<std::string>{"a.mid"});
    // The trash refused without touching the file, so it was the run itself that removed it after
    // the Yes.
    EXPECT_FALSE(tcr::FileExists(s.src / "a.mid"));
    EXPECT_TRUE(tcr::FileExists(s.src / "b.mid"));
    // With one file the question names it; with more it gives their number and leaves the name
    // out.
    EXPECT_EQ(DeleteQuestion(1, "a.mid"), "Are you sure you want to send a.mid to the Trash?");
    EXPECT_EQ(DeleteQuestion(3, "a.mid"), "Are you sure you want to delete/send these 3 Midifiles to the Trash?");
}
