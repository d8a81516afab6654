// Files dropped from the desktop's file manager onto the main window. Only
// local files are taken (remote addresses and folders are refused before
// anything is opened); each new ".mid" or ".kar" file is read by the song
// reader (the one-pass reader of the folder scan, whose answers are the
// reading player's) and becomes a record at the front of the catalogue and
// of the find result, which the file list then shows. A drop on the height
// of the player panel also puts the new songs on the playlist and plays.
// The rules are the Qt-free drop run (app/DropFiles.h).
#include "app/Browser.h"
#include "app/DropFiles.h"
#include "app/MainTunecrate.h"
#include "catalogue/Playlist.h"
#include "controls/dragpan.h"
#include "midi/Midiplay.h"
#include "midi/SongReader.h"
#include "platform/core/MessageBox.h"
#include "platform/qt/QtText.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <climits>

namespace tcr {

namespace {

// An outside drag that carries addresses; the rows dragged inside the
// program have a source of their own.
bool FromDesktop(const QDropEvent* e)
{
    return !e->source() && e->mimeData() && e->mimeData()->hasUrls();
}

class TWindowDropHost : public TDropHost {
public:
    TWindowDropHost(TMainTunecrate& main, bool useTitle) : main_(main), useTitle_(useTitle) {}

    bool LoadSong(const std::string& fileName) override
    {
        info_ = reader_.Read(fileName, useTitle_);
        if (info_.Raised)
            std::rethrow_exception(info_.Raised);
        return info_.Ok;
    }
    void TakeSongInfo(TMidiFile& rec) override { UpdateMidiFileInfo(rec, info_, useTitle_); }
    bool AskGoOnAfterDuplicate(const std::string& text) override
    {
        return MessageBox(&main_, text, "Notification", MB_YESNO | MB_ICONINFORMATION) == IDYES;
    }
    void ReportInvalid(const std::string&) override
    {
        MessageBox(&main_, "Duplicate, invalid or corrupt midifile", "Drop Error...", MB_OK);
    }

private:
    TMainTunecrate& main_;
    bool useTitle_;
    TSongInfoReader reader_;
    TSongInfo info_;
};

} // namespace

void TMainTunecrate::dragEnterEvent(QDragEnterEvent* e)
{
    if (FormEnabled() && FromDesktop(e))
        e->acceptProposedAction();
    else
        QMainWindow::dragEnterEvent(e);
}

void TMainTunecrate::dragMoveEvent(QDragMoveEvent* e)
{
    if (FormEnabled() && FromDesktop(e))
        e->acceptProposedAction();
    else
        QMainWindow::dragMoveEvent(e);
}

void TMainTunecrate::dropEvent(QDropEvent* e)
{
    if (!FormEnabled() || !FromDesktop(e)) {
        QMainWindow::dropEvent(e);
        return;
    }
    e->acceptProposedAction();
    DropFiles(e->mimeData()->urls(), e->position().toPoint());
}

void TMainTunecrate::PlayDroppedSongs(const RecordRefs& songs)
{
    // Appended as they are: the playlist is neither emptied nor shuffled,
    // and its first entry, which may be an older song, plays.
    for (TMidiFile* rec : songs)
        AddPlaylistEntry(Playlist, rec);
    ShowPlaylist(0);
    SelectEntry(0);
    // A song that was playing has restarted with the load already.
    if (PlayComboChange() && !Player->Playing())
        StartSong();
}

void TMainTunecrate::DropFiles(const QList<QUrl>& urls, const QPoint& pos)
{
    FindResults.clear();
    // Only the height of the player panel counts, not where across it.
    const int mediaTop = PnlMedia->mapTo(this, QPoint(0, 0)).y();
    const bool onMedia = PnlMedia->isVisible() && pos.y() > mediaTop && pos.y() < mediaTop + PnlMedia->height();

    TWindowDropHost host(*this, miTrkTitle->isChecked());
    std::vector<std::unique_ptr<TMidiFile>> fresh;
    bool complete = true;
    {
        TDropRun run(Database, host);
        for (const QUrl& url : urls) {
            if (!url.isLocalFile()) {
                run.Refuse(ToAnsi(url.toDisplayString()));
                continue;
            }
            const QFileInfo info(url.toLocalFile());
            const std::string name = ToPath(info.absoluteFilePath());
            if (name.size() >= PATH_MAX) {
                complete = false;
                break;
            }
            if (info.isDir()) {
                run.Refuse(name);
                continue;
            }
            if (auto rec = run.Add(name))
                fresh.push_back(std::move(rec));
            if (run.Stopped())
                break;
        }
    }
    // The records of one drop end up at the front, the last dropped first.
    std::vector<std::unique_ptr<TMidiFile>> front(std::make_move_iterator(fresh.rbegin()),
                                                  std::make_move_iterator(fresh.rend()));
    for (const auto& rec : front)
        FindResults.push_back(rec.get());
    Catalogue.AddInFront(std::move(front));

    if (complete && !FindResults.empty()) {
        try {
            if (onMedia)
                PlayDroppedSongs(FindResults);
            SelCombo->setCurrentIndex(skFindResult);
            SelComboChange(nullptr);
        } catch (const std::exception&) {
            complete = false;
        }
    }
    RebuildSelectorLists();
    if (!complete)
        MessageBox(this, "Unable to add all the dropped files", "Drop Error", MB_OK | MB_ICONSTOP);
}

} // namespace tcr
