// The names of the MIDI devices, for the MIDI options dialog: the output
// list starts with the MIDI mapper (device -1); a device whose
// capabilities cannot be read is left out.
//
// A port's number can change between runs (a device plugged in elsewhere,
// a sequencer client started in another order), so the settings keep the
// chosen port's name beside its number, and the number is looked up again
// by that name at start.
#pragma once

#include <string>

namespace tcr {

class TStringList;

void GetMidiOutDevices(TStringList& strings);
void GetMidiInDevices(TStringList& strings);

// The device number to open for a saved number and name. Names is a device
// list whose entry i is device i + FirstId (-1 for the output list, 0 for
// the input list). The saved number stands when the name is empty (a file
// of an older run) or the device there has that name; else the first
// device of that name; else, when no device has it, the saved number.
int FindSavedPort(const TStringList& names, int savedId, const std::string& savedName, int firstId);

// The name to save beside a device number, empty when the list has no such
// device.
std::string SavedPortName(const TStringList& names, int id, int firstId);

} // namespace tcr
