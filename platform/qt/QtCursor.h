// The hourglass pointer on Qt: the platform's hourglass hook as an
// application override cursor (Qt::WaitCursor), restored when the
// outermost THourglass ends, also after an exception.
#pragma once

namespace tcr {

void InstallQtCursorHook();

} // namespace tcr
