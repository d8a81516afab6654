/*
 * Lists the MIDI device names and converts between a device number and its place in such a list.
 * Both lookups subtract firstId to get an index: device 1 in an output list, where firstId is -1,
 * is entry 2.
 */
#include "app/DeviceLists.h"

#include "platform/core/StringList.h"
#include "platform/midi/MidiDevices.h"

#include <cstring>

namespace tcr {

namespace {
// strnlen stops at the end of the array, so a name that fills szPname without a terminating zero
// is not read past.
template <class Caps> std::string ProductName(const Caps& caps)
{
    return std::string(caps.szPname, strnlen(caps.szPname, sizeof caps.szPname));
}
} // namespace

void GetMidiOutDevices(TStringList& strings)
{
    const int count = static_cast<int>(midiOutGetNumDevs());
    for (int id = -1; id < count; ++id) {
        MIDIOUTCAPS caps{};
        if (midiOutGetDevCaps(static_cast<UINT>(id), &caps, sizeof caps) == MMSYSERR_NOERROR)
            strings.Add(ProductName(caps));
    }
}

void GetMidiInDevices(TStringList& strings)
{
    const int count = static_cast<int>(midiInGetNumDevs());
    for (int id = 0; id < count; ++id) {
        MIDIINCAPS caps{};
        if (midiInGetDevCaps(static_cast<UINT>(id), &caps, sizeof caps) == MMSYSERR_NOERROR)
            strings.Add(ProductName(caps));
    }
}

int FindSavedPort(const TStringList& names, int savedId, const std::string& savedName, int firstId)
{
    if (savedName.empty())
        return savedId;
    // Computed in long long, so an extreme saved number cannot overflow before the range check.
    const long long at = static_cast<long long>(savedId) - firstId;
    if (at >= 0 && at < names.Count() && names[static_cast<int>(at)] == savedName)
        return savedId;
    // The first match wins when several devices share a name.
    for (int i = 0; i < names.Count(); ++i)
        if (names[i] == savedName)
            return i + firstId;
    return savedId;
}

std::string SavedPortName(const TStringList& names, int id, int firstId)
{
    const long long at = static_cast<long long>(id) - firstId;
    return at >= 0 && at < names.Count() ? names[static_cast<int>(at)] : std::string();
}

} // namespace tcr
