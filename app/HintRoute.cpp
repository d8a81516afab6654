/*
 * Puts one event filter on the application that takes status tip events before their receivers and
 * passes the text to the current handler, which SetHintHandler swaps.
 */
#include "app/HintRoute.h"

#include <QApplication>
#include <QPointer>
#include <QStatusTipEvent>

namespace tcr {

namespace {
HintHandler& Handler()
{
    static HintHandler handler;
    return handler;
}

class HintFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::StatusTip)
            return false;
        if (Handler())
            Handler()(static_cast<QStatusTipEvent*>(e)->tip());
        return true; // handled once, not again by every parent
    }
};
} // namespace

void InstallHintRoute(QApplication& app)
{
    // The application owns the filter; when it is destroyed this pointer turns null, and a later
    // application gets its own.
    static QPointer<HintFilter> filter;
    if (filter)
        return;
    filter = new HintFilter(&app);
    app.installEventFilter(filter);
}

HintHandler SetHintHandler(HintHandler handler)
{
    HintHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

} // namespace tcr
