// The mixer: a tool window above the main window with a volume fader and a
// mute button for each of the sixteen channels (a right click solos one),
// a strip naming the program group or drum kit each channel plays, and the
// master bars for volume, tempo scale and transposition. Store keeps these
// settings in the record of the chosen playlist entry, Recall applies them
// again, Defaults resets them.
//
// The window sets the player it is given; what the player reports (channel
// volumes, program changes, resets) reaches it through its public
// operations, which the host connects to the player's events.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace tcr {

class TIniFile;
class TMidiFile;
class TMidiPlayer;
class TSettingsTable;
class TSlider;

// What the mixer needs from the rest of the program.
struct TMixerHost {
    // The player whose channels and master settings the mixer sets; it
    // outlives the window.
    TMidiPlayer* Player = nullptr;
    // The last program number of each channel, as the player reported it.
    const std::array<std::uint8_t, 16>* ChannelPrograms = nullptr;
    // The channel that "Mute Melody" mutes (0-based).
    std::function<int()> MelodyChannel;
    // The ticks of "Mute Melody" and "Mute Drums" follow their channels.
    std::function<void(bool muted)> MelodyMuted;
    std::function<void(bool muted)> DrumsMuted;
    // Applies the metronome rule after a channel was switched.
    std::function<void()> ApplyMetronome;
    // The tempo display shows the player's tempo at the new scale.
    std::function<void(double tempo)> TempoChanged;
    // The key display goes back to its plain key.
    std::function<void()> KeyReset;
    // The window was closed.
    std::function<void()> Closed;
    // The default place: left of the window and its top.
    std::function<int()> DefaultLeft;
    std::function<int()> DefaultTop;
};

class TMixerDlg : public QWidget {
    Q_OBJECT
public:
    // Parent: the main window, above which the mixer stays.
    explicit TMixerDlg(TMixerHost host, QWidget* parent = nullptr);
    ~TMixerDlg() override;

    TMixerHost Host;

    // Mutes or unmutes a channel (0..15; others are ignored): its button,
    // the player's switch, the menu ticks and the metronome follow.
    void SetChannelMute(int channel, bool muted);
    void UnmuteAll();
    // Draws the program strip again from the host's program numbers.
    void PaintProgramGroups();

    // The record that Store and Recall work on: the chosen playlist entry,
    // or null (both buttons off).
    void SetTarget(TMidiFile* record);
    TMidiFile* Target() const { return target_; }

    void BtnStoreClick();
    void BtnRecallClick();
    void BtnResetClick();

    // What the player reports, as the host hands it on.
    void ChannelVolume(int channel, int volume);
    // After a synthesizer reset: faders at 100, volume and transposition
    // bars at the top and in the middle (nothing is sent).
    void SynthReset();
    // The master volume and transposition bars show the player's values
    // (their labels follow; nothing is sent).
    void ShowPlayerMaster();

    // The place kept between runs: "Mixer" Left and Top, kept on the screen.
    void Declare(TSettingsTable& t);
    void Load(const TIniFile& ini);
    void Save(TIniFile& ini);

    // The text of a channel's cell in the program strip.
    QString ProgramText(int channel) const;

    std::array<TSlider*, 16> Sliders{};
    std::array<QToolButton*, 16> SpeedButtons{}; // SpeedButton0 .. SpeedButton15
    QWidget* PnlMute = nullptr;
    QWidget* bvProg = nullptr;
    QWidget* PnlChanVol = nullptr;
    QWidget* PnlMaster = nullptr;
    QScrollBar* Volume = nullptr;
    QScrollBar* ScrollTempo = nullptr;
    QScrollBar* ScrollTrans = nullptr;
    QLabel *VolLab = nullptr, *LabTempo = nullptr, *LabTrans = nullptr;
    QPushButton *BtnStore = nullptr, *BtnRecall = nullptr, *BtnReset = nullptr;
    QPushButton* Button1 = nullptr; // "Help"
    QPushButton* CloseBtn = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void BuildForm();
    void BtnMuteClick(int channel);
    void SoloClick(int channel);
    void VolumeChange(int position);
    void ApplyVolume();
    void ScrollTempoChange(int position);
    void ScrollTransChange(int position);
    void ApplyTranspose();
    void SliderScroll(int channel, int value);

    TMidiFile* target_ = nullptr;
    int left_ = 0, top_ = 0;
};

} // namespace tcr
