/*
 * Turns the main window's input off for the life of a TLongWork and back on afterwards, through a
 * registered pair of functions. A nested scope finds the input already off, leaves reenable_ false
 * and so restores nothing.
 */
#include "platform/qt/QtLongWork.h"

#include <QApplication>

namespace tcr {

namespace {
TMainInput& MainInput()
{
    static TMainInput input;
    return input;
}
} // namespace

TMainInput SetMainInput(TMainInput input)
{
    std::swap(MainInput(), input);
    return input;
}

TLongWork::TLongWork()
{
    const TMainInput& input = MainInput();
    if (input.Enabled && input.SetEnabled && input.Enabled()) {
        // Must be read before the input goes off, which moves the focus.
        focus_ = QApplication::focusWidget();
        input.SetEnabled(false);
        reenable_ = true;
    }
}

TLongWork::~TLongWork()
{
    const TMainInput& input = MainInput();
    if (reenable_ && input.SetEnabled) {
        input.SetEnabled(true);
        // The QPointer is null if the control was deleted during the work.
        if (focus_ && focus_->isEnabled() && focus_->isVisible())
            focus_->setFocus(Qt::OtherFocusReason);
    }
}

bool TLongWork::KeepGoing()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !cancelled_;
}

void TLongWork::Progress(std::int64_t done, std::int64_t total)
{
    if (OnProgress)
        OnProgress(done, total);
}

} // namespace tcr
