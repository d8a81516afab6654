/*
 * Registers the app resources; Q_INIT_RESOURCE must not be expanded inside a namespace.
 */
#include "app/Resources.h"

#include <QtGlobal>

static void InitResourcesOutsideNamespace()
{
    Q_INIT_RESOURCE(app);
}

namespace tcr {
void InitAppResources()
{
    InitResourcesOutsideNamespace();
}
} // namespace tcr
