// How records take what a read of their file found.
#include "catalogue/SongInfo.h"

namespace tcr {

void FillScannedRecord(TMidiFile& rec, const TSongInfo& info, bool useTitle)
{
    rec.Length = info.TotalTime / 1000;
    if (useTitle && !info.FirstTrackName.empty())
        rec.Title = info.FirstTrackName;
    rec.Maker = info.Maker;
    rec.Flags |= info.TypeFlags;
    if (useTitle && !info.Title.empty())
        rec.Title = info.Title;
}

void UpdateMidiFileInfo(TMidiFile& rec, const TSongInfo& info, bool useTitle)
{
    rec.Length = info.TotalTime / 1000;
    rec.Flags &= std::uint8_t(~mfQuickScanned);
    rec.Maker = info.Maker;
    rec.Flags |= info.TypeFlags;
    if (!(rec.Flags & mfUserTitle) && useTitle && !info.Title.empty())
        rec.Title = info.Title;
    // The reader gives -1 for a file it could not find: that is no date.
    if (rec.Date == 0 && info.Filedate > 0)
        rec.Date = info.Filedate;
}

} // namespace tcr
