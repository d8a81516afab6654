// The playlist of the media panel: Play and Add to Playlist from the file
// list, and the playlist's pop-up menu (Clear, Show in Filelist, Open...,
// Save As...). The entries live in Playlist, a list of captions with their
// records, which PlayCombo shows; the ".mpl" reading and writing and the
// caption rule are in catalogue/Playlist.h. Loading and playing an entry
// are in MainPlayer.cpp.
#include "app/MainTunecrate.h"
#include "app/SongEvents.h"
#include "catalogue/Playlist.h"
#include "catalogue/TextRoutines.h"
#include "midi/Midiplay.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/qt/QtFileDialogService.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

namespace tcr {

int TMainTunecrate::PlayIndex() const
{
    return PlayCombo->currentIndex();
}

TMidiFile* TMainTunecrate::SelectedEntry() const
{
    const int i = PlayIndex();
    return i >= 0 && i < Playlist.Count() ? Playlist.ObjectAs<TMidiFile>(i) : nullptr;
}

void TMainTunecrate::SelectEntry(int index)
{
    const QSignalBlocker quiet(PlayCombo);
    PlayCombo->setCurrentIndex(index >= 0 && index < PlayCombo->count() ? index : -1);
}

void TMainTunecrate::ShowPlaylist(int selected)
{
    const QSignalBlocker quiet(PlayCombo);
    PlayCombo->clear();
    for (int i = 0; i < Playlist.Count(); ++i)
        PlayCombo->addItem(FromAnsi(Playlist[i]));
    PlayCombo->setCurrentIndex(selected >= 0 && selected < Playlist.Count() ? selected : -1);
}

void TMainTunecrate::AddSelectedToPlaylist(bool playNow)
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    if (playNow)
        Playlist.Clear();
    for (int row : rows)
        AddPlaylistEntry(Playlist, Rows()[std::size_t(row)]);
    // The selection follows its record through a shuffle.
    const TMidiFile* selected = playNow ? nullptr : SelectedEntry();
    if (btnRandom->isChecked())
        ShuffleStrings(Playlist);
    ShowPlaylist(selected ? Playlist.IndexOfObject(selected) : PlayIndex());
    if (!playNow)
        return;
    SelectEntry(0);
    // A song that was playing has restarted with the load already.
    if (PlayComboChange() && !Player->Playing())
        StartSong();
}

void TMainTunecrate::miPlayClick()
{
    AddSelectedToPlaylist(true);
}

void TMainTunecrate::miAddToListClick()
{
    AddSelectedToPlaylist(false);
}

void TMainTunecrate::miClearClick()
{
    Playlist.Clear();
    ShowPlaylist(-1);
    emit SongEvents->PlaylistCleared();
}

void TMainTunecrate::ShowinFilelist1Click()
{
    if (Playlist.Empty())
        return;
    FindResults.clear();
    for (int i = 0; i < Playlist.Count(); ++i)
        FindResults.push_back(Playlist.ObjectAs<TMidiFile>(i));
    SelCombo->setCurrentIndex(1);
    SelComboChange(nullptr);
}

namespace {
// The folder of a chosen file with its trailing "/", where the next
// playlist dialog starts. It keeps its case: it is a folder to open.
std::string PlaylistFolder(const std::string& file)
{
    return ExtractFilePath(file);
}
} // namespace

// The playlist file the user picks, or nothing when cancelled; the folder
// of the choice is remembered for the next playlist dialog.
std::optional<std::string> TMainTunecrate::PlaylistFileDialog(bool save)
{
    FileDialogRequest r;
    r.kind = save ? FileDialogRequest::Save : FileDialogRequest::Open;
    r.owner = this;
    r.title = save ? "Save Playlist As..." : "Open Playlist...";
    r.defaultSuffix = "mpl";
    r.filter = "Tunecrate Playlist|*.mpl";
    r.directory = FromPath(PlayListPath);
    const std::optional<QString> file = RunFileDialog(r);
    if (!file)
        return std::nullopt;
    const std::string name = ToPath(*file);
    PlayListPath = PlaylistFolder(name);
    return name;
}

void TMainTunecrate::miOpenPLClick()
{
    const std::optional<std::string> name = PlaylistFileDialog(false);
    if (!name)
        return;
    if (!LoadPlaylist(Playlist, Database, *name)) {
        MessageBox(this, "Unable to open or load the playlist file.", "Error...", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ShowPlaylist(-1);
    // The entries that Store and Recall worked on are gone, and no new one
    // is chosen yet.
    emit SongEvents->PlaylistCleared();
}

void TMainTunecrate::miSavePLClick()
{
    const std::optional<std::string> name = PlaylistFileDialog(true);
    if (name && !SavePlaylist(Playlist, *name))
        MessageBox(this, "Unable to save the playlist file.", "Error...", MB_OK | MB_ICONEXCLAMATION);
}

void TMainTunecrate::PlayPopupPopup()
{
    miSavePL->setEnabled(Playlist.Count() >= 2);
}

} // namespace tcr
