// Override cursor for the hourglass hook.
#include "platform/qt/QtCursor.h"

#include "platform/core/Cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace tcr {

void InstallQtCursorHook()
{
    // Qt keeps override cursors on a stack, so each busy call needs exactly one matching call with
    // false to bring the earlier pointer back.
    SetCursorHook([](bool busy) {
        if (!QGuiApplication::instance())
            return;
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

} // namespace tcr
