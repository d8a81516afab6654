// Long work on the user-interface thread. While a TLongWork lives, the main
// window takes no input, the pointer is the hourglass, KeepGoing processes
// pending events (repaints, a click on a dialog's Cancel) and says whether
// Cancel was pressed; everything is restored when it ends, also when it is
// left by an exception, the keyboard focus included (turning the input off
// takes the focus away; without this it would come back to whichever
// control is first in the window). Scopes nest: only the outermost turns the input
// back on, and only when it was on before.
//
// The main window is above this layer: the program registers the switch
// that turns its input off and on (SetMainInput), so dialogs can run long
// work without knowing the main window.
#pragma once

#include "platform/core/Cursor.h"
#include "platform/core/WorkProgress.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace tcr {

struct TMainInput {
    std::function<bool()> Enabled;
    std::function<void(bool enabled)> SetEnabled;
};

// Registers the main window's input switch (an empty one: none); returns
// the previous one.
TMainInput SetMainInput(TMainInput input);

class TLongWork : public TWorkProgress {
public:
    TLongWork();
    ~TLongWork() override;

    // For the dialog's Cancel button.
    void Cancel() { cancelled_ = true; }
    bool Cancelled() const override { return cancelled_; }
    bool KeepGoing() override;
    // Passes the figures to OnProgress.
    void Progress(std::int64_t done, std::int64_t total) override;

    std::function<void(std::int64_t done, std::int64_t total)> OnProgress;

private:
    THourglass hourglass_;
    QPointer<QWidget> focus_; // the control that had the focus
    bool reenable_ = false;
    bool cancelled_ = false;
};

} // namespace tcr
