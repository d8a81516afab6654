// What the player panel tells the windows that follow the loaded song (the
// mixer and the karaoke window): a song was loaded or is starting, the
// playlist was cleared, and the lyrics of the loaded song. The player's own
// events come through TPlayerEvents; these are the main window's.
//
// The lyrics are handed on as a shared copy: the player's lyric buffer is
// rebuilt (and may move) at every load, the copy stays as it was for as
// long as a window keeps it.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

namespace tcr {

class TMidiFile;

// The lyric bytes of one song (Windows-1252, CR or LF between lines); the
// syllables of TPlayerEvents::Sybil are offsets and lengths in it.
struct TLyrics {
    std::vector<std::uint8_t> Bytes;
};

class TSongEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The lyrics of the song loaded last (never null; empty before a load).
    const std::shared_ptr<const TLyrics>& Lyrics() const { return lyrics_; }
    void SetLyrics(std::shared_ptr<const TLyrics> lyrics)
    {
        lyrics_ = lyrics ? std::move(lyrics) : std::make_shared<const TLyrics>();
        emit LyricsLoaded(lyrics_);
    }

signals:
    // A playlist entry was loaded into the player (and started when a song
    // was playing): its record gets the Store and Recall of the mixer, which
    // applies the record's channel switches, transposition, tempo and
    // volume now.
    void SongLoaded(TMidiFile* record);
    // The lyrics of the song just loaded, before SongLoaded.
    void LyricsLoaded(const std::shared_ptr<const TLyrics>& lyrics);
    // A song starts from its beginning: the karaoke window clears its lines.
    void SongStarting();
    // The playlist was emptied: no entry is selected for Store and Recall.
    void PlaylistCleared();

private:
    std::shared_ptr<const TLyrics> lyrics_ = std::make_shared<const TLyrics>();
};

} // namespace tcr
