// Registers the program's pictures (resources/app/app.qrc), which live in a
// static library and so need an explicit start.
#pragma once

namespace tcr {
void InitAppResources();
}
