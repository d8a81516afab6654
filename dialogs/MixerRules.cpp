// The mixer's program names, master bars and per-song memory.
#include "dialogs/MixerRules.h"

#include "catalogue/MidiFile.h"

#include <algorithm>
#include <cstdio>

namespace tcr {

namespace {

// Indexed by program / 8, so the sixteen names cover 0..127: program 127 gives 15, "Fx".
const char* const kProgramGroups[16] = {"Piano", "ChPrc", "Organ",  "Guitar", "Bass",  "String",
                                        "Ens.",  "Brass", "Reed",   "Pipe",   "SLead", "SPad",
                                        "SynFx", "Ethnic", "Perc.", "Fx"};
const char* const kDrumKits[8] = {"Std", "Room", "Power", "Elect.", "Jazz", "Brush", "Orch.", "Fx"};

} // namespace

std::string ProgramGroupText(int program, bool drumChannel)
{
    if (program < 0 || program > 127)
        return {};
    if (!drumChannel)
        return kProgramGroups[program / 8];
    // Tested before the division, which would give 25 / 8 = 3, "Elect.".
    if (program == 25)
        return "Tr808";
    // The limit also keeps the index inside the eight kits: 56 / 8 = 7 is the last.
    if (program < 57)
        return kDrumKits[program / 8];
    return "Std";
}

int VolumeFromBar(int position) { return 127 - position; }
int VolumeBarPosition(int volume) { return 127 - volume; }
int TempoFromBar(int position) { return 225 - position; }
int TempoBarPosition(int tempo) { return 225 - tempo; }

// 91 to 109 become 100; 90 and 110 stay as they are.
int SnappedTempo(int tempo)
{
    return tempo > 90 && tempo < 110 ? 100 : tempo;
}

std::string TempoScaleText(int snappedTempo)
{
    return std::to_string(snappedTempo) + "%";
}

int TransposeFromBar(int position) { return -position; }

std::string TransposeText(int position)
{
    char text[16];
    // The precision pads to two digits and adds a sign to negatives alone: position -5 gives "05",
    // then "+05", and position 12 gives "-12".
    std::snprintf(text, sizeof text, "%.2d", -position);
    return text[0] == '-' ? std::string(text) : "+" + std::string(text);
}

TMixerMemory RecalledMemory(const TMidiFile& record)
{
    TMixerMemory m;
    m.Channels = record.Channels;
    m.Transpose = std::clamp<int>(record.Transpose, kTransposeBarMin, kTransposeBarMax);
    // The bar runs against the tempo, so its maximum gives the lower limit: 225 - 200 = 25 and 225
    // - 25 = 200.
    m.Tempo = std::clamp<int>(record.Tempo, TempoFromBar(kTempoBarMax), TempoFromBar(kTempoBarMin));
    m.Volume = std::clamp<int>(record.Volume, 0, 127);
    return m;
}

void StoreMemory(const TMixerMemory& memory, TMidiFile& record)
{
    record.Channels = memory.Channels;
    record.Transpose = memory.Transpose;
    record.Tempo = memory.Tempo;
    record.Volume = memory.Volume;
}

} // namespace tcr
