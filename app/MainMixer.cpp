// The mixer window in the main window. It is made hidden at start-up and
// follows the player (channel volumes, program changes, synthesizer
// resets) and the player panel: a loaded entry becomes the record of Store
// and Recall and its mix is recalled, a cleared playlist leaves none. That
// record is registered with the catalogue, so the mixer lets go of it
// before it is freed. Options > Mixer Window shows and hides the window, a
// double click on the mixer icon of the status line shows it, and the
// icon's menu mutes the melody or the drum channel or unmutes all.
#include "app/MainTunecrate.h"

#include "app/PlayerEvents.h"
#include "app/SongEvents.h"
#include "dialogs/Mixer.h"
#include "midi/Midiplay.h"
#include "platform/core/IniFile.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>

namespace tcr {

namespace {

QRect ScreenRect()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// Runs a function at a double click on a widget.
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QWidget* w, std::function<void()> f) : QObject(w), f_(std::move(f))
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick)
            f_();
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> f_;
};

} // namespace

TMixerDlg& TMainTunecrate::MixerDlg()
{
    return Windows.Get<TMixerDlg>([this] {
        TMixerHost host;
        host.Player = Player.get();
        host.ChannelPrograms = &ChannelPrograms;
        host.MelodyChannel = [this] { return MelodyChannel; };
        host.MelodyMuted = [this](bool muted) { miMuteMelody->setChecked(muted); };
        host.DrumsMuted = [this](bool muted) { miMuteDrums->setChecked(muted); };
        host.ApplyMetronome = [this] { ApplyMetronome(); };
        host.TempoChanged = [this](double tempo) { PlayerTempoChange(tempo); };
        host.KeyReset = [this] { PlayerKeyChange(0, false); };
        host.Closed = [this] { miMixer->setChecked(false); };
        host.DefaultLeft = [this] { return (ScreenRect().width() - width()) / 2; };
        host.DefaultTop = [] { return ScreenRect().height() / 2; };
        auto mixer = std::make_unique<TMixerDlg>(std::move(host), this);
        FollowInMixer(*mixer);
        return mixer;
    });
}

void TMainTunecrate::FollowInMixer(TMixerDlg& mixer)
{
    TPlayerEvents* ev = PlayerEvents.get();
    connect(ev, &TPlayerEvents::ChanVol, &mixer,
            [&mixer](std::uint8_t channel, std::uint8_t volume) { mixer.ChannelVolume(channel, volume); });
    // The programs themselves are kept by the displays' handler.
    connect(ev, &TPlayerEvents::ProgChange, &mixer, [&mixer] { mixer.PaintProgramGroups(); });
    connect(ev, &TPlayerEvents::Reset, &mixer, [this, &mixer] {
        if (Player->Synth() > 0)
            mixer.SynthReset();
    });
    connect(SongEvents.get(), &TSongEvents::SongLoaded, &mixer, [&mixer](TMidiFile* record) {
        mixer.SetTarget(record);
        mixer.BtnRecallClick();
    });
    connect(SongEvents.get(), &TSongEvents::PlaylistCleared, &mixer, [&mixer] { mixer.SetTarget(nullptr); });
    // A song starts with the master volume and transposition the player
    // keeps, also when its reset has put the bars back to their tops.
    connect(SongEvents.get(), &TSongEvents::SongStarting, &mixer, [&mixer] { mixer.ShowPlayerMaster(); });
    links_.mixerTarget.Attach(Catalogue, [m = QPointer<TMixerDlg>(&mixer)](const TRecordSet& freed) {
        if (m && m->Target() && freed.Contains(m->Target()))
            m->SetTarget(nullptr);
    });
}

void TMainTunecrate::ConnectMixer()
{
    miMixer->setCheckable(true);
    miMuteMelody->setCheckable(true);
    miMuteDrums->setCheckable(true);
    connect(miMixer, &QAction::triggered, this, &TMainTunecrate::miMixerClick);
    connect(miMuteMelody, &QAction::triggered, this, &TMainTunecrate::miMuteMelodyClick);
    connect(miMuteDrums, &QAction::triggered, this, &TMainTunecrate::miMuteDrumsClick);
    connect(miUnmuteAll, &QAction::triggered, this, &TMainTunecrate::UnmuteAll1Click);
    new DoubleClickFilter(PaintBox, [this] { MixerDblClick(); });
}

void TMainTunecrate::miMixerClick()
{
    TMixerDlg& mixer = MixerDlg();
    if (mixer.isVisible()) {
        mixer.hide();
        miMixer->setChecked(false);
    } else {
        mixer.show();
        mixer.raise();
        miMixer->setChecked(true);
    }
}

void TMainTunecrate::MixerDblClick()
{
    TMixerDlg& mixer = MixerDlg();
    mixer.show();
    mixer.raise();
}

void TMainTunecrate::miMuteMelodyClick()
{
    // A playing channel is muted, a muted one plays again.
    if (MelodyChannel >= 0 && MelodyChannel < 16)
        MixerDlg().SetChannelMute(MelodyChannel, Player->ChannelOn(MelodyChannel));
}

void TMainTunecrate::miMuteDrumsClick()
{
    const int drums = Player->DrumChannel();
    if (drums < 16)
        MixerDlg().SetChannelMute(drums, Player->ChannelOn(drums));
}

void TMainTunecrate::UnmuteAll1Click()
{
    MixerDlg().UnmuteAll();
}

} // namespace tcr
