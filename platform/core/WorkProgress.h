// What long work on the user-interface thread (a folder scan, a cross-match,
// the duplicates search, a zip or copy run) reports to and asks of whoever
// runs it. The worker sees only this interface, never a dialog, so it runs
// the same under a window and in a test.
#pragma once

#include <cstdint>

namespace tcr {

class TWorkProgress {
public:
    TWorkProgress() = default;
    TWorkProgress(const TWorkProgress&) = delete;
    TWorkProgress& operator=(const TWorkProgress&) = delete;
    virtual ~TWorkProgress() = default;

    // The work has done `done` of `total` steps (a total of 0: not known).
    virtual void Progress(std::int64_t done, std::int64_t total)
    {
        (void)done;
        (void)total;
    }
    // Lets whoever shows the work catch up (repaint, take a click on
    // Cancel); true while the work may go on, false once it was cancelled.
    virtual bool KeepGoing() { return !Cancelled(); }
    virtual bool Cancelled() const = 0;
};

// Progress that shows nothing: a cancel flag, for work run without a window
// and for tests of the workers.
class TQuietWork : public TWorkProgress {
public:
    void Cancel() { cancelled_ = true; }
    bool Cancelled() const override { return cancelled_; }

private:
    bool cancelled_ = false;
};

} // namespace tcr
