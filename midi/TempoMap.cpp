// Conversions between ticks, microseconds and bars through the song's tempo
// and time-signature records, taken in time order (those at one tick in
// list order), whether or not the list has been sorted for playing yet.
//
// The arithmetic runs in 64 bits and the results are clamped to 32 bits, so
// a song longer than 35 minutes still gets its real length. A tempo of 0, a
// Division of 0 or a time signature without a bar length (denominator 0)
// contributes nothing instead of dividing by zero.
#include "midi/Midiplay.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tcr {

namespace {


// Microseconds of Ticks at Tempo: the length of a tick is truncated to whole
// microseconds first.
std::int64_t TicksToUs(std::int64_t ticks, std::int64_t tempo, std::int64_t division)
{
    if (division <= 0)
        return 0;
    return (tempo / division) * ticks;
}

// Ticks in Us at Tempo. The common factors of two are taken out first and a
// large span is divided before it is multiplied, as the 32-bit version did,
// so results move in the same steps.
std::int64_t UsToTicks(std::int64_t us, std::int64_t tempo, std::int64_t division)
{
    std::int64_t t = tempo;
    std::int64_t d = division;
    std::int64_t u = us;
    if (t <= 0 || d <= 0)
        return 0;
    while (t % 2 == 0) {
        if (d % 2 == 0)
            d /= 2;
        else if (u % 2 == 0)
            u /= 2;
        else
            break;
        t /= 2;
    }
    if (u >= 65536)
        return (u / t) * d;
    return (u * d) / t;
}

// Ticks per bar of a time signature: Division times the quarter notes per
// bar (numerator * 4 / denominator, a single-precision value), truncated.
std::int64_t TicksPerBar(const TMidiEventRec& sig, int division)
{
    if (sig.Data2 == 0)
        return 0;
    const float q = static_cast<float>(sig.Data1 * 4) / static_cast<float>(sig.Data2);
    return static_cast<std::int64_t>(std::trunc(static_cast<double>(division) * q));
}

std::int64_t BarsIn(std::int64_t span, std::int64_t perBar)
{
    return perBar > 0 ? span / perBar : 0;
}

using Records = std::vector<const TMidiEventRec*>;

// The tempo and time-signature records (either list may be left out), each
// kind in time order; records at one tick keep their list order. A list
// read from a file is in reading order (track after track), where a tempo
// of a later track can stand after the notes it times; the conversions must
// see the song as it plays. One walk, block by block, for both kinds.
void InTimeOrder(const TMidiStream& list, Records* tempos, Records* sigs)
{
    for (int b = 0; b < list.BlockCount; ++b) {
        const int fill = b == list.BlockCount - 1 ? list.BlockFill : MidiBlockSize;
        for (const TMidiEventRec* rec = *list.Blocks[b], *end = rec + fill; rec != end; ++rec) {
            if (rec->Status == ME_TEMPO && tempos)
                tempos->push_back(rec);
            else if (rec->Status == ME_TIMESIG && sigs)
                sigs->push_back(rec);
        }
    }
    if (list.Sorted)
        return;
    auto earlier = [](const TMidiEventRec* a, const TMidiEventRec* b) { return a->Time < b->Time; };
    for (Records* records : {tempos, sigs})
        if (records)
            std::stable_sort(records->begin(), records->end(), earlier);
}

Records Tempos(const TMidiStream& list)
{
    Records tempos;
    InTimeOrder(list, &tempos, nullptr);
    return tempos;
}

Records Signatures(const TMidiStream& list)
{
    Records sigs;
    InTimeOrder(list, nullptr, &sigs);
    return sigs;
}

// Microseconds from the start to Ticks.
std::int64_t MicrosecondsAt(const Records& tempos, std::int64_t ticks, int division)
{
    std::int64_t us = 0;
    std::int64_t pos = 0;
    std::int64_t tempo = 500000;
    for (const TMidiEventRec* rec : tempos) {
        if (pos >= ticks)
            break;
        const std::int64_t d = std::min<std::int64_t>(rec->Time - pos, ticks - pos);
        if (d > 0) {
            us += TicksToUs(d, tempo, division);
            pos += d;
        }
        tempo = rec->Value;
    }
    if (pos < ticks)
        us += TicksToUs(ticks - pos, tempo, division);
    return us;
}

// Whole bars from the start to Ticks.
std::int64_t BarsAt(const Records& sigs, std::int64_t ticks, int division)
{
    if (sigs.empty())
        return 0;
    std::int64_t start = sigs[0]->Time;
    std::int64_t perBar = TicksPerBar(*sigs[0], division);
    std::int64_t bars = 0;
    for (std::size_t i = 1; i < sigs.size() && sigs[i]->Time < ticks; ++i) {
        bars += BarsIn(sigs[i]->Time - start, perBar);
        start = sigs[i]->Time;
        perBar = TicksPerBar(*sigs[i], division);
    }
    return bars + BarsIn(ticks - start, perBar);
}

} // namespace

std::int32_t TMidiPlayer::TicksToMicroseconds(std::int32_t Ticks) const
{
    return ClampToInt32(TicksToMicroseconds64(Ticks));
}

std::int32_t TMidiPlayer::MicrosecondsToTicks(std::int32_t Microseconds) const
{
    return MicrosecondsToTicks64(Microseconds);
}

std::int64_t TMidiPlayer::TicksToMicroseconds64(std::int32_t Ticks) const
{
    return MicrosecondsAt(Tempos(*Events), Ticks, FDivision);
}

std::int32_t TMidiPlayer::MicrosecondsToTicks64(std::int64_t Microseconds) const
{
    const std::int64_t target = Microseconds;
    std::int64_t ticks = 0;
    std::int64_t acc = 0;
    std::int64_t tempo = 500000;
    for (const TMidiEventRec* rec : Tempos(*Events)) {
        if (acc >= target)
            break;
        const std::int64_t d = rec->Time - ticks;
        if (d > 0) {
            const std::int64_t u = TicksToUs(d, tempo, FDivision);
            if (target < acc + u) {
                ticks += UsToTicks(target - acc, tempo, FDivision);
                acc = target;
            } else {
                ticks += d;
                acc += u;
            }
        }
        tempo = rec->Value;
    }
    if (acc < target)
        ticks += UsToTicks(target - acc, tempo, FDivision);
    return ClampToInt32(ticks);
}

std::int32_t TMidiPlayer::TicksToBars(std::int32_t Ticks) const
{
    return ClampToInt32(BarsAt(Signatures(*Events), Ticks, FDivision));
}

std::int32_t TMidiPlayer::BarsToTicks(std::int32_t Bars) const
{
    const Records sigs = Signatures(*Events);
    if (sigs.empty())
        return 0;
    std::int64_t start = sigs[0]->Time;
    std::int64_t perBar = TicksPerBar(*sigs[0], FDivision);
    std::int64_t count = 0;
    for (std::size_t i = 1; i < sigs.size(); ++i) {
        const std::int64_t k = BarsIn(sigs[i]->Time - start, perBar);
        if (count + k >= Bars)
            break;
        count += k;
        start = sigs[i]->Time;
        perBar = TicksPerBar(*sigs[i], FDivision);
    }
    return ClampToInt32(start + (Bars - count) * perBar);
}

void TMidiPlayer::MeasureSong()
{
    Records tempos, sigs;
    InTimeOrder(*Events, &tempos, &sigs);
    // In 64 bits: a song longer than 35 minutes keeps its length.
    const std::int64_t ms = MicrosecondsAt(tempos, Events->MaxTime, FDivision) / 1000;
    FTotalTime = std::int32_t(std::min<std::int64_t>(ms, INT32_MAX));
    TotalBars = ClampToInt32(BarsAt(sigs, Events->MaxTime, FDivision));
}

} // namespace tcr
