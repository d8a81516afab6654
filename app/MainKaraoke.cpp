// The karaoke window in the main window. It is made hidden at start-up
// and gets every song's lyrics after the load, its lines cleared when a
// song starts, and each syllable the player reports; a syllable brings the
// hidden window up unless Auto Popup is off or the user closed it during
// this song. Options > Karaoke Window shows it, and Options > Save
// Lyrics... writes the loaded song's lyrics to a text file.
#include "app/MainTunecrate.h"

#include "app/PlayerEvents.h"
#include "app/PlayerRules.h"
#include "app/Settings.h"
#include "app/SongEvents.h"
#include "dialogs/Lyric.h"
#include "midi/Midiplay.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/ReplaceFile.h"
#include "platform/qt/QtFileDialogService.h"
#include "platform/qt/QtText.h"

#include <QAction>

namespace tcr {

TLyricDlg& TMainTunecrate::LyricDlg()
{
    return Windows.Get<TLyricDlg>([this] {
        TLyricHost host;
        host.IniFileName = KaraokeFileName();
        host.AutoPopup = &KaraokeAutoPopup;
        host.Closed = &KaraokeClosed;
        host.MainWindow = this;
        auto lyric = std::make_unique<TLyricDlg>(std::move(host));
        TLyricDlg& k = *lyric;
        // The window keeps the song's own copy of its lyrics, without copying.
        auto give = [&k](const std::shared_ptr<const TLyrics>& lyrics) {
            k.SetLyrics(lyrics ? TLyricTextPtr(lyrics, &lyrics->Bytes) : nullptr);
        };
        give(SongEvents->Lyrics());
        connect(SongEvents.get(), &TSongEvents::LyricsLoaded, &k, give);
        connect(SongEvents.get(), &TSongEvents::SongStarting, &k, [&k] { k.ClearLyrics(); });
        connect(PlayerEvents.get(), &TPlayerEvents::Sybil, &k,
                [this](std::uint16_t pointer, std::uint16_t length) { PlayerSybil(pointer, length); });
        return lyric;
    });
}

void TMainTunecrate::ConnectKaraoke()
{
    connect(miKaraoke, &QAction::triggered, this, &TMainTunecrate::miKaraokeClick);
    connect(miSaveLyrics, &QAction::triggered, this, &TMainTunecrate::miSaveLyricsClick);
}

void TMainTunecrate::PlayerSybil(int pointer, int length)
{
    TLyricDlg& k = LyricDlg();
    if (!k.isVisible() && KaraokeAutoPopup && !KaraokeClosed)
        k.show();
    k.ShowLyric(pointer, length);
}

void TMainTunecrate::miKaraokeClick()
{
    TLyricDlg& k = LyricDlg();
    k.show();
    k.raise();
}

void TMainTunecrate::miSaveLyricsClick()
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Save;
    request.owner = this;
    request.title = "Save Lyrics As...";
    // Lower case: file names are case-sensitive, and the "*.txt" filter
    // lists only that spelling.
    request.defaultSuffix = "txt";
    request.fileName = FromPath(LyricFileName(Player->FileName));
    request.directory = FromPath(LyricPath);
    request.filter = "Textfiles (*.txt)|*.txt|All Files (*.*)|*.*";
    // The lyrics of the song the dialog names: another song may be loaded
    // while it is open (the song ends and the next entry follows).
    const std::shared_ptr<const TLyrics> lyrics = SongEvents->Lyrics();
    const std::optional<QString> chosen = RunFileDialog(request);
    if (!chosen)
        return;
    const std::string name = ToPath(*chosen);
    LyricPath = ExtractFilePath(name);
    const std::vector<std::uint8_t>& bytes = lyrics->Bytes;
    try {
        // A new file goes in place only when it is whole; a failed write
        // leaves an existing file as it was and is reported.
        WriteFileAtomic(name, LyricFileText(bytes.data(), bytes.size()));
    } catch (const std::exception& e) {
        ShowException(e, this);
    }
}

} // namespace tcr
