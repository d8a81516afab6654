// The names of the MIDI devices, for the MIDI options dialog: the output
// list starts with the MIDI mapper (device -1); a device whose
// capabilities cannot be read is left out.
#pragma once

namespace tcr {

class TStringList;

void GetMidiOutDevices(TStringList& strings);
void GetMidiInDevices(TStringList& strings);

} // namespace tcr
