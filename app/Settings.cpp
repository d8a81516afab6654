#include "app/Settings.h"

#include "platform/core/Paths.h"

namespace tcr {

std::string SettingsFileName()
{
    return ConfigFolder() + "tcr95.ini";
}

std::string KaraokeFileName()
{
    return ConfigFolder() + "karaoke.ini";
}

} // namespace tcr
