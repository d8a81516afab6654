// The hourglass pointer's nesting count and hook.
#include "platform/core/Cursor.h"

namespace tcr {

namespace {
CursorHook g_hook;
int g_depth = 0;
} // namespace

CursorHook SetCursorHook(CursorHook hook)
{
    std::swap(g_hook, hook);
    return hook;
}

void BeginHourglass()
{
    if (g_depth++ == 0 && g_hook)
        g_hook(true);
}

void EndHourglass()
{
    if (g_depth == 0)
        return;
    if (--g_depth == 0 && g_hook)
        g_hook(false);
}

int HourglassDepth()
{
    return g_depth;
}

} // namespace tcr
