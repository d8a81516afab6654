// The one application-wide route of hints to the main window's status line:
// every control's and menu item's status tip, in any window, reaches the
// installed hint handler (an empty hint when the pointer leaves).
#pragma once

#include <QString>
#include <functional>

class QApplication;

namespace tcr {

using HintHandler = std::function<void(const QString& hint)>;

void InstallHintRoute(QApplication& app);
// Returns the previous handler.
HintHandler SetHintHandler(HintHandler handler);

} // namespace tcr
