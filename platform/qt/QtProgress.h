// A TProgressBar shown by a QProgressBar: every change of Min, Max or
// Position is copied to the widget (which may be deleted first; the
// binding then only keeps the values).
#pragma once

#include "platform/core/Progress.h"

#include <QPointer>
#include <QProgressBar>

namespace tcr {

class QtProgressBinding : public TProgressBar {
public:
    // Starts with the widget's range and value.
    explicit QtProgressBinding(QProgressBar* bar);
    QProgressBar* Widget() const { return bar_; }
    // Also paint at once (for a splash shown while the event loop is not running).
    bool RepaintAtOnce = false;

protected:
    void Changed() override;

private:
    QPointer<QProgressBar> bar_;
};

} // namespace tcr
