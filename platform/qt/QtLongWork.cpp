#include "platform/qt/QtLongWork.h"

#include <QCoreApplication>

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
        input.SetEnabled(false);
        reenable_ = true;
    }
}

TLongWork::~TLongWork()
{
    const TMainInput& input = MainInput();
    if (reenable_ && input.SetEnabled)
        input.SetEnabled(true);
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
