#include "app/Settings.h"

#include "platform/core/Paths.h"

namespace tcr {

std::string SettingsFileName()
{
    return ConfigFolder() + "tcr95.ini";
}

} // namespace tcr
