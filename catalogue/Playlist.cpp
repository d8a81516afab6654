// Playlist captions, the ".mpl" file and the transport's choice of entry.
#include "catalogue/Playlist.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Paths.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/StringList.h"
#include "platform/core/Text.h"

#include <algorithm>

namespace tcr {

namespace {
bool IsPlaylistName(const std::string& fileName)
{
    return LowerCase(ExtractFileExt(fileName)) == ".mpl";
}
} // namespace

std::string PlaylistCaption(const TMidiFile& rec)
{
    // Without title and artist the caption is "-", and with a single letter it is "A-"; both are
    // under 3 characters and give way to the file name. "A-B" is kept.
    std::string caption = rec.Title + "-" + rec.Artist;
    return caption.size() < 3 ? rec.Name : caption;
}

void AddPlaylistEntry(TStringList& items, TMidiFile* rec)
{
    items.AddObject(PlaylistCaption(*rec), rec);
}

PlaylistLine SplitPlaylistLine(std::string_view line)
{
    // "/" is looked for first in the whole line, because a backslash can be part of a name:
    // "/songs/a\b.mid" gives "/songs" and "a\b.mid". "C:\Midi\a.mid" gives "C:\Midi" and "a.mid".
    // The separator itself is in neither part.
    std::size_t cut = line.rfind('/');
    if (cut == std::string_view::npos)
        cut = line.find_last_of("\\:");
    if (cut == std::string_view::npos)
        return {std::string(), std::string(line)};
    return {std::string(line.substr(0, cut)), std::string(line.substr(cut + 1))};
}

bool LoadPlaylist(TStringList& items, const TMidiFileList& database, const std::string& fileName)
{
    if (!IsPlaylistName(fileName))
        return false;
    // The whole file is read before the list is cleared, so a failed read cannot lose the entries.
    // An empty file does clear them and returns True.
    std::string data;
    try {
        if (!ReadWholeFile(fileName, data))
            return false;
    } catch (const EInOutError&) {
        return false; // a read error leaves the playlist as it was
    }
    items.BeginUpdate();
    items.Clear();
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t end = data.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = data.size();
        const std::string_view line(data.data() + pos, end - pos);
        pos = end;
        // CR is tested before LF so that CR LF counts as one line end. Either one alone also moves
        // past the line, so the loop always advances.
        if (pos < data.size() && data[pos] == '\r')
            ++pos;
        if (pos < data.size() && data[pos] == '\n')
            ++pos;
        if (line.empty())
            continue;
        const PlaylistLine named = SplitPlaylistLine(line);
        for (const auto& rec : database)
            if (rec->Path == named.folder && rec->Name == named.name)
                AddPlaylistEntry(items, rec.get());
    }
    items.EndUpdate();
    return true;
}

bool SavePlaylist(const TStringList& items, const std::string& fileName)
{
    if (!IsPlaylistName(fileName))
        return false;
    std::string data;
    for (int i = 0; i < items.Count(); ++i) {
        // Entries without a record are left out. A record with an empty Path is written as
        // "/a.mid", which SplitPlaylistLine reads back as an empty folder and "a.mid".
        const auto* rec = items.ObjectAs<TMidiFile>(i);
        if (!rec)
            continue;
        data += rec->Path;
        data += PathDelim;
        data += rec->Name;
        data += "\r\n";
    }
    try {
        WriteFileAtomic(fileName, data);
    } catch (const EInOutError&) {
        return false;
    }
    return true;
}

int PreviousEntry(int selected, int count)
{
    // Entry 0 has no predecessor, and an index past the end, left from a longer list, gives -1
    // too.
    return selected > 0 && selected < count ? selected - 1 : -1;
}

int NextEntry(int selected, int count)
{
    // With no entry selected the first one is next.
    return selected < count - 1 ? std::max(selected, -1) + 1 : -1;
}

int EntryAfterSongEnd(int selected, int count, bool repeat)
{
    // Without this test, Repeat would choose entry 0 of an empty list. With one entry and Repeat
    // on, NextEntry gives -1 and entry 0 plays again.
    if (count <= 0)
        return -1;
    const int next = NextEntry(selected, count);
    return next >= 0 ? next : repeat ? 0 : -1;
}

int EntryAfterIntro(bool introScan, int currentTime, int introTime, int selected, int count)
{
    // A song that has played exactly the intro time stays; it must be past it.
    if (!introScan || currentTime <= introTime)
        return -1;
    return NextEntry(selected, count);
}

} // namespace tcr
