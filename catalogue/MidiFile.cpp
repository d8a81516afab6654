// TMidiFile defaults and the start-up stamp.
#include "catalogue/MidiFile.h"

namespace tcr {

std::int32_t StartupStamp = 0;

void TMidiFile::Init()
{
    Length = -1;
    Added = StartupStamp;
    Date = 0;
    Channels = 0xFFFF;
    Tempo = 100;
    Volume = 127;
    Flags = 0;
}

} // namespace tcr
