#include "app/DeviceLists.h"

#include "platform/core/StringList.h"

namespace tcr {

void GetMidiOutDevices(TStringList& strings)
{
    (void)strings; // connected to the device layer once it is there
}

void GetMidiInDevices(TStringList& strings)
{
    (void)strings;
}

} // namespace tcr
