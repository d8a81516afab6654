// Copy, move and delete of catalogued files, free of widgets: one file
// through the single-file commands, or the selected rows' files with the
// replace question per file, a progress window that can cancel, and one log
// line per copied song in the target folder's "midilog.txt"; the delete
// sends the files to the trash. What the window shows and asks comes
// through the hosts, so the runs are tested without it.
#pragma once

#include "app/Catalogue.h"
#include "platform/core/FileOps.h"
#include "platform/core/StringList.h"
#include "platform/core/WorkProgress.h"

#include <string>
#include <vector>

namespace tcr {

// Answers of the replace question, the numbers of the confirmation form.
enum TReplaceAnswer : int {
    raYes = 100,      // replace this file
    raYesToAll = 101, // replace this and every later file without asking
    raNo = 102,       // skip this file (single-file mode: its "Yes")
    raCancel = 103,   // stop (single-file mode: its "No")
};

class TTransferHost {
public:
    virtual ~TTransferHost() = default;
    // The replace question about Name, in single-file mode or not.
    virtual int AskReplace(const std::string& name, bool singleFile) = 0;
    // A "File Error..." box for one file of a run, with Yes and No: True
    // when the run goes on.
    virtual bool AskGoOn(const std::string& text) = 0;
    // A "File Error..." box of a single-file command.
    virtual void ShowError(const std::string& text) = 0;
    // The progress window's two lines for the file that goes ahead.
    virtual void ShowFile(const std::string& line1, const std::string& line2) = 0;
    // Adds the record's line to Folder + "midilog.txt" (Folder ends with
    // "/"); False after it has reported its own failure.
    virtual bool AppendLog(const std::string& folder, const TMidiFile& rec) = 0;
    // The record's file now lies in Path (already set); it came from OldPath.
    virtual void Moved(TMidiFile& rec, const std::string& oldPath) = 0;
    // The writes of the copies (tests make a disk fill up); empty = the system's.
    TFileWriter Writer;
};

// The record's file.
std::string RecordFile(const TMidiFile& rec);

// Copies the record's file to Dest (a full file name). True when copied.
bool CopyFileTo(const TMidiFile& rec, const std::string& dest, TTransferHost& host);
// Moves (or renames) the record's file to Dir + "/" + Name and updates the
// record. True when moved.
bool MoveFileTo(TMidiFile& rec, const std::string& dir, const std::string& name, TTransferHost& host);

// The runs over the selected rows' records, top down, into Folder. Work
// catches up once per file after its labels are shown, counts every record
// done, skipped or failed, and a cancel ends the run after the file.
void CopySelected(const std::vector<TMidiFile*>& records, const std::string& folder, TTransferHost& host,
                  TWorkProgress& work);
void MoveSelected(const std::vector<TMidiFile*>& records, const std::string& folder, TTransferHost& host,
                  TWorkProgress& work);

// True after a "File Error..." box (owned by Owner) that says why the file
// cannot be worked on: it does not exist, it is read-only (only with
// CheckReadOnly) or it is a folder. False, without a box, when it can.
bool CheckFile(void* owner, const std::string& fileName, bool checkReadOnly);

class TDeleteHost {
public:
    virtual ~TDeleteHost() = default;
    // CheckFile for the file.
    virtual bool CheckFile(const std::string& fileName) = 0;
    // Moves the file to the desktop's trash; False when it cannot go there.
    virtual bool MoveToTrash(const std::string& fileName) = 0;
    // The file cannot go to the trash: True to delete it for good.
    virtual bool AskDeleteForGood(const std::string& name) = 0;
    // A "File Error..." box: the file could not be deleted.
    virtual void ShowError(const std::string& text) = 0;
    // The record's file is gone: drop the record (it is freed here).
    virtual void Deleted(TMidiFile* rec) = 0;
};

// Deletes the records' files, top down: each one goes to the trash, or,
// when it cannot and the user agrees, is deleted for good; its record is
// dropped. A file that CheckFile refuses, or one kept at the question, ends
// the run there; files deleted before stay deleted.
void DeleteFiles(const std::vector<TMidiFile*>& records, TDeleteHost& host);

// The question before a delete of Count files, the first being Name.
std::string DeleteQuestion(std::size_t count, const std::string& name);

// Puts S first in History (at most five entries): an entry equal to S moves
// to the top, else the oldest entry falls off. Entries keep their case and
// compare exactly.
void AddToHistory(const std::string& s, TStringList& history);

} // namespace tcr
