// The hourglass pointer. THourglass shows it for its lifetime (also when
// left by an exception); nested ones keep it until the outermost ends. The
// GUI installs the hook that really changes the pointer (true: show the
// hourglass, false: restore the pointer); without a hook nothing is shown.
#pragma once

#include <functional>

namespace tcr {

using CursorHook = std::function<void(bool busy)>;

// Installs the hook and returns the previous one.
CursorHook SetCursorHook(CursorHook hook);

void BeginHourglass();
void EndHourglass();
int HourglassDepth();

class THourglass {
public:
    THourglass() { BeginHourglass(); }
    ~THourglass() { EndHourglass(); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

} // namespace tcr
