// The duplicates search: records that describe the same song twice, by
// file name, by file name and size, or by artist and title. Each group is
// the earliest record (unmarked) followed by every later equal record
// (marked with mfMarked), in catalogue order; groups come in the order of
// their earliest record.
#pragma once

#include "catalogue/MidiFile.h"

#include <vector>

namespace tcr {

// The criterion, in the order of the dialog's list.
enum class TDupCriterion { Filename = 0, FilenameAndSize = 1, ArtistAndTitle = 2 };

// What the search reports while it runs. Visit is called for each record
// that starts a comparison (every record but the last that no earlier
// record matched), with its index; False stops the search there. Step is
// called when that index is a multiple of the progress step. Found follows
// every record added to the results, with their number.
class TDupProgress {
public:
    virtual ~TDupProgress() = default;
    virtual bool Visit(int index) = 0;
    virtual void Step() {}
    virtual void Found(int count) { (void)count; }
};

struct TDupResult {
    std::vector<TMidiFile*> Found; // the groups, one after another
    bool Stopped = false;          // the progress stopped the search
};

// The progress step: 100 above 200 records, else 1.
int DupProgressStep(int records);

// Clears mfMarked on every record, then finds the groups. Records are
// compared exactly (case counts); by artist and title, a record without an
// artist or without a title is never a duplicate. Progress may be null.
// Works through a hash of the criterion: about N steps.
TDupResult FindDuplicates(const TMidiFileList& records, TDupCriterion criterion, TDupProgress* progress);

// The same search by comparing every pair (about N * N / 2 comparisons),
// with the same results, marks and reports; kept as the reference.
TDupResult FindDuplicatesPairwise(const TMidiFileList& records, TDupCriterion criterion, TDupProgress* progress);

} // namespace tcr
