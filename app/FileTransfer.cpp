// Copy and move of catalogued files with the replace question, progress and
// the copy log (see FileTransfer.h).
#include "app/FileTransfer.h"

#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace tcr {

namespace {

// Closes the failure text of the single-file commands; the runs over several files use the wording
// below it.
const char* const kCheckFolders = "Check if the source and the destination folders are available.";
const char* const kCheckFoldersRun = "Check if the source and destination folders are available.";

std::string SameFolderText(const char* verb, const TMidiFile& rec)
{
    return std::string("You cannot ") + verb + " " + rec.Name + ", the source and destination folders are the same.";
}

// Adds the separator only where it is missing, so "/songs" and "/songs/" with "a.mid" both give
// "/songs/a.mid".
std::string InFolder(const std::string& folder, const std::string& name)
{
    return IncludeTrailingPathDelimiter(folder) + name;
}

enum class TRunKind { Copy, Move };

// Shared loop of both runs. Each record passes the same-file test, the duplicate-name test and the
// replace question, in that order, and the first that applies decides. A skipped or failed record
// still reaches the progress call, while an answer that stops the run returns at once, leaving
// earlier files copied or moved.
void RunSelected(TRunKind kind, const std::vector<TMidiFile*>& records, const std::string& folderIn,
                 TTransferHost& host, TWorkProgress& work)
{
    const auto total = static_cast<std::int64_t>(records.size());
    std::int64_t done = 0;
    const bool move = kind == TRunKind::Move;
    // A move later stores this folder as the record's Path, which is kept without a trailing
    // separator; a copy stores nothing, so its folder can stay as given.
    const std::string folder = move ? ExcludeTrailingPathDelimiter(folderIn) : folderIn;
    const char* verb = move ? "move" : "copy";
    const std::string askOthers = std::string("\r\rDo you want to try to ") + verb + " the other selected files?";
    bool yesToAll = false;
    // Turns false at the first failed log write and stays so; the copying itself goes on.
    bool logging = true;
    // The names this run has put into the folder: a second selected file of
    // one of these names would replace a song of this run (after a move,
    // the only copy of it), whatever the answer about files there before.
    std::unordered_set<std::string> doneNames;
    for (TMidiFile* rec : records) {
        // Both names are built before anything is moved, because a move overwrites the Path that
        // source is made from.
        const std::string source = RecordFile(*rec);
        const std::string target = InFolder(folder, rec->Name);
        bool goAhead = true;
        if (SameFile(source, target)) {
            // The file itself lies at the target (the same folder, or one
            // reached through a link): never replace a file by itself.
            if (!host.AskGoOn(SameFolderText(verb, *rec) + askOthers))
                return;
            goAhead = false;
        } else if (doneNames.count(rec->Name)) {
            // This test stands before yesToAll, so "yes to all" cannot let a second file of the
            // same name through.
            if (!host.AskGoOn("More than one of the selected files is called " + rec->Name + "; only the first of them is " +
                              (move ? "moved" : "copied") + " to '" + folder + "'." + askOthers))
                return;
            goAhead = false;
        } else if (!yesToAll && FileExists(target)) {
            const int answer = host.AskReplace(rec->Name, false);
            // goAhead stays true here, so the current file is replaced too, and later files skip
            // the question.
            if (answer == raYesToAll)
                yesToAll = true;
            else if (answer == raNo)
                goAhead = false;
            else if (answer != raYes)
                return; // Cancel, or the window closed without an answer
        }
        if (goAhead) {
            host.ShowFile(rec->Name, "From '" + rec->Path + "' to '" + folder + "'");
            // Must follow ShowFile so that the new labels are painted before the file work starts.
            // A cancel taken here is acted on only after this file, at the end of the loop body.
            work.KeepGoing(); // repaints and takes a click on Cancel
            if (move) {
                // Copied first, since Path is overwritten before the host hears of the move and
                // the host needs both folders.
                const std::string oldPath = rec->Path;
                const TFileOpResult r = MoveFileReplacing(source, target, true, host.Writer);
                if (r) {
                    // Only a success enters the name, so after a failure another selected file of
                    // that name still gets its try.
                    doneNames.insert(rec->Name);
                    rec->Path = ExcludeTrailingPathDelimiter(folder);
                    host.Moved(*rec, oldPath);
                } else if (!host.AskGoOn("The file " + rec->Name + " could not be moved.\r" + kCheckFoldersRun +
                                         askOthers)) {
                    return;
                }
            } else {
                const TFileOpResult r = CopyFileReplacing(source, target, host.Writer);
                if (r) {
                    doneNames.insert(rec->Name);
                    // After the first failed log write the run tries no more.
                    if (logging)
                        logging = host.AppendLog(IncludeTrailingPathDelimiter(folder), *rec);
                } else if (!host.AskGoOn("The file " + rec->Name + " could not be copied.\r" + kCheckFoldersRun +
                                         askOthers)) {
                    return;
                }
            }
        }
        // Counts skipped and failed records as well: with three records and the second skipped,
        // the calls are 1, 2 and 3 of 3.
        work.Progress(++done, total);
        if (work.Cancelled())
            return;
    }
}

} // namespace

std::string RecordFile(const TMidiFile& rec)
{
    return InFolder(rec.Path, rec.Name);
}

bool CopyFileTo(const TMidiFile& rec, const std::string& dest, TTransferHost& host)
{
    const std::string source = RecordFile(rec);
    // Tested before the replace question, as a file that is its own target also exists and would
    // otherwise be offered for replacement by itself.
    if (SameFile(source, dest)) {
        host.ShowError(SameFolderText("copy", rec));
        return false;
    }
    // In single-file mode raNo is the form's "Yes", so every other answer, a closed window
    // included, leaves the target alone.
    if (FileExists(dest) && host.AskReplace(ExtractFileName(dest), true) != raNo)
        return false;
    const TFileOpResult r = CopyFileReplacing(source, dest, host.Writer);
    if (!r) {
        host.ShowError("The file " + rec.Name + " could not be copied.\r" + kCheckFolders);
        return false;
    }
    // The result is ignored: the file is already copied, and the host has reported a log failure
    // itself.
    host.AppendLog(ExtractFilePath(dest), rec);
    return true;
}

bool MoveFileTo(TMidiFile& rec, const std::string& dirIn, const std::string& name, TTransferHost& host)
{
    const std::string dir = ExcludeTrailingPathDelimiter(dirIn);
    const std::string source = RecordFile(rec);
    const std::string target = InFolder(dir, name);
    if (SameFile(source, target)) {
        host.ShowError(SameFolderText("move", rec));
        return false;
    }
    if (FileExists(target) && host.AskReplace(name, true) != raNo)
        return false;
    const TFileOpResult r = MoveFileReplacing(source, target, true, host.Writer);
    if (!r) {
        host.ShowError("The file " + rec.Name + " could not be moved.\r" + kCheckFolders);
        return false;
    }
    // The record changes only after the move succeeded, so a refusal or failure leaves it naming
    // the old file.
    const std::string oldPath = rec.Path;
    rec.Path = dir;
    rec.Name = name;
    host.Moved(rec, oldPath);
    return true;
}

void CopySelected(const std::vector<TMidiFile*>& records, const std::string& folder, TTransferHost& host,
                  TWorkProgress& work)
{
    RunSelected(TRunKind::Copy, records, folder, host, work);
}

void MoveSelected(const std::vector<TMidiFile*>& records, const std::string& folder, TTransferHost& host,
                  TWorkProgress& work)
{
    RunSelected(TRunKind::Move, records, folder, host, work);
}

bool CheckFile(void* owner, const std::string& fileName, bool checkReadOnly)
{
    // Returns true, meaning refused, so each check below can show its box and leave in one
    // statement.
    auto refuse = [&](const std::string& text) {
        MessageBox(owner, text, "File Error...", MB_OK);
        return true;
    };
    struct stat st;
    if (::stat(fileName.c_str(), &st) != 0)
        return refuse("Cannot find file " + fileName + ".");
    // Other access errors are not taken as read-only. A write-protected folder gets this message
    // rather than the directory one, because this check comes first.
    if (checkReadOnly && ::access(fileName.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
        return refuse("Cannot do this operation on a Read Only file.");
    if (S_ISDIR(st.st_mode))
        return refuse("The file " + fileName + " appears to be a directory.");
    return false;
}

// Deleted frees the record and may shrink lists that track it, so records must be a vector that
// stays unchanged during the loop and holds no record twice.
void DeleteFiles(const std::vector<TMidiFile*>& records, TDeleteHost& host)
{
    for (TMidiFile* rec : records) {
        const std::string file = RecordFile(*rec);
        if (host.CheckFile(file))
            return;
        if (!host.MoveToTrash(file)) {
            if (!host.AskDeleteForGood(rec->Name))
                return;
            // Reached only when the trash refused the file and the user agreed. On failure the run
            // ends before Deleted, so the record stays in the catalogue.
            if (::unlink(file.c_str()) != 0) {
                host.ShowError("The file " + rec->Name + " could not be deleted.");
                return;
            }
        }
        host.Deleted(rec);
    }
}

std::string DeleteQuestion(std::size_t count, const std::string& name)
{
    // Name is used only for a single file; other counts show just the number.
    if (count == 1)
        return "Are you sure you want to send " + name + " to the Trash?";
    return "Are you sure you want to delete/send these " + std::to_string(count) + " Midifiles to the Trash?";
}

void AddToHistory(const std::string& s, TStringList& history)
{
    const int found = [&] {
        for (int i = 0; i < history.Count(); ++i)
            if (history[i] == s)
                return i;
        return -1;
    }();
    // With A, B, C, D, E stored, adding C gives C, A, B, D, E; the length is unchanged, so nothing
    // needs trimming.
    if (found >= 0) {
        history.Move(found, 0);
        return;
    }
    history.Insert(0, s);
    // With A to E stored, adding F gives F, A, B, C, D. The loop also shortens a list that came in
    // longer than five.
    while (history.Count() > 5)
        history.Delete(history.Count() - 1);
}

} // namespace tcr
