// The karaoke window: the lyric line being sung, with the current syllable
// in the highlight colour, and the next line below it. Its colours, font,
// place and stay-on-top are kept in "karaoke.ini", read when the window is
// made and written when it is destroyed.
//
// The host hands it each song's lyric bytes after a load and then every
// syllable the player reports (an offset and a length in those bytes).
#pragma once

#ifndef Q_MOC_RUN
#include "dialogs/KaraokeLook.h"
#include "dialogs/LyricLines.h"
#endif

#include <QColor>
#include <QFont>
#include <QMainWindow>

#include <functional>
#include <optional>
#include <string>

class QAction;
class QFrame;

namespace tcr {

class TColorLabel;

// A font with its colour, as Face... chooses them.
struct TFontFace {
    QFont Font;
    QColor Color;
};

// What the karaoke window needs from the rest of the program.
struct TLyricHost {
    // The settings file, "karaoke.ini" beside the program's own.
    std::string IniFileName;
    // The main window's "pop up at a syllable" setting and its "closed by
    // the user during this song" flag, which the window writes.
    bool* AutoPopup = nullptr;
    bool* Closed = nullptr;
    // The window Tile Windows places below the karaoke window.
    QWidget* MainWindow = nullptr;
    // The colour and font choosers; empty means the system's dialogs (for
    // a face, the font dialog with a button for the text colour).
    std::function<std::optional<QColor>(const QColor& initial, QWidget* owner)> ChooseColor;
    std::function<std::optional<TFontFace>(const TFontFace& initial, QWidget* owner)> ChooseFace;
};

class TLyricDlg : public QMainWindow {
    Q_OBJECT
public:
    explicit TLyricDlg(TLyricHost host, QWidget* parent = nullptr);
    // Writes "karaoke.ini".
    ~TLyricDlg() override;

    TLyricHost Host;

    // The lyric bytes of the song just loaded (null for none).
    void SetLyrics(TLyricTextPtr lyrics);
    const TLyricTextPtr& Lyrics() const { return lyrics_; }
    // Shows the syllable of len bytes at offset pos of the lyrics.
    void ShowLyric(int pos, int len);
    // Every line empty, both captions empty.
    void ClearLyrics();

    // The menu commands.
    void BackColor1Click();
    void AutoPopup1Click();
    void miOnTopClick();
    void TileWindows1Click();
    void Fontsize21Click(); // Increase Size
    void Fontsize22Click(); // Decrease Size
    void HighlightColor1Click();
    void FontFace1Click();

    // The look as it would be written now.
    TKaraokeLook Look() const;
    QColor HighColor;  // the highlight colour
    QColor FontColor;  // the text colour

    QFrame* Bevel1 = nullptr;
    TColorLabel* Label1 = nullptr; // the current line
    TColorLabel* Label2 = nullptr; // the next line
    QAction *BackColor1 = nullptr, *AutoPopup1 = nullptr, *miOnTop = nullptr, *TileWindows1 = nullptr,
            *Exit1 = nullptr;
    QAction *Fontsize21 = nullptr, *Fontsize22 = nullptr, *HighlightColor1 = nullptr, *FontFace1 = nullptr;

    // Colours in the settings file's layout 0x00BBGGRR.
    static QColor FromBgr(std::uint32_t bgr);
    static std::uint32_t ToBgr(const QColor& c);

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void BuildForm();
    void ApplyLook(const TKaraokeLook& look);
    void SetBackColor(const QColor& c);
    QColor BackColor() const;
    void SetTextFont(const QFont& f);
    void SetStayOnTop(bool on);
    void FormResize();
    std::optional<QColor> ChooseColor(const QColor& initial);

    TLyricTextPtr lyrics_;
    TLyricLines lines_;
    TKaraokeLook look_; // as read; its place stands while the window has none of its own
};

} // namespace tcr
