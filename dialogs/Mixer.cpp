/*
 * Builds the mixer window and translates both ways between its controls and the player or a
 * playlist record. For volume and transposition, valueChanged only rewrites the label, while
 * ApplyVolume and ApplyTranspose send the value, so code that moves those bars must call the
 * player itself. The tempo bar sends on valueChanged, whoever moved it. Clicks, solo, recall and
 * defaults all switch channels through SetChannelMute. The checked state of the mute buttons is
 * the window's record of which channels play, and a button text other than M marks a solo. The
 * player and the host's callbacks are optional and are tested before use.
 */
#include "dialogs/Mixer.h"

#include "catalogue/MidiFile.h"
#include "controls/FormKit.h"
#include "controls/Slider.h"
#include "dialogs/Help.h"
#include "dialogs/MixerRules.h"
#include "dialogs/WindowPlace.h"
#include "midi/Midiplay.h"
#include "platform/core/IniFile.h"
#include "platform/core/SettingsTable.h"

#include "Version.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

namespace tcr {

namespace {

// The strip under the mute buttons: a raised bevel with one cell per
// channel naming its program group (or drum kit).
class TProgramStrip : public QFrame {
public:
    // The strip holds no program data of its own: it keeps a reference to the mixer and asks
    // ProgramText for each cell while painting, so a repaint is enough to show new programs.
    TProgramStrip(TMixerDlg& mixer, QWidget* parent) : QFrame(parent), mixer_(mixer)
    {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
        QFont f = font();
        f.setPixelSize(8);
        f.setBold(false);
        setFont(f);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QFrame::paintEvent(e);
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::ButtonText));
        // At the strip's width of 397 this gives (397 - 8) / 16 = 24 pixels, the same pitch as the
        // mute buttons and faders, so each cell stays in line with its channel.
        const int w = (width() - 8) / 16;
        const int top = 1, bottom = height() - 2;
        for (int n = 0; n < 16; ++n) {
            const int left = 2 + 4 + w * n;
            // The last cell takes the pixels left over by the division: it runs from 366 to 396
            // instead of ending at 390. Its text is still centred on w / 2, in step with the other
            // channels.
            const int right = n == 15 ? width() - 1 : left + w;
            // A QRect made from two points includes both corners, hence the - 1 on right and
            // bottom.
            const QRect cell(QPoint(left, top), QPoint(right - 1, bottom - 1));
            p.fillRect(cell, palette().color(QPalette::Button));
            // The clip keeps a long name out of the neighbouring cells. It has to be undone after
            // each cell, or the next cell's fill would be cut off by this cell's rectangle.
            p.save();
            p.setClipRect(cell);
            const QString text = mixer_.ProgramText(n);
            const QFontMetrics fm(font());
            p.drawText(left + w / 2 - fm.horizontalAdvance(text) / 2, top + fm.ascent(), text);
            p.restore();
        }
    }

private:
    TMixerDlg& mixer_;
};

QLabel* SmallLabel(QWidget* parent, const QString& text, int x, int y, int w)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setGeometry(x, y, w, 14);
    return l;
}

// The value is set before BuildForm connects any signal, so creating a bar neither changes a label
// nor reaches the player.
QScrollBar* MasterBar(QWidget* parent, const char* name, const char* hint, int lo, int hi, int pos, int small,
                      int large, int x)
{
    auto* bar = Hinted(new QScrollBar(Qt::Vertical, parent), hint);
    bar->setObjectName(name);
    bar->setRange(lo, hi);
    bar->setSingleStep(small);
    bar->setPageStep(large);
    bar->setValue(pos);
    bar->setGeometry(x, 22, 17, 138);
    return bar;
}

QPushButton* Button(QWidget* parent, const char* text, const char* name, const char* hint, int y)
{
    auto* b = new QPushButton(text, parent);
    if (hint)
        Hinted(b, hint);
    b->setObjectName(name);
    b->setGeometry(496, y, 70, 25);
    return b;
}

// Declare files both settings under this step and Load reads the same step; the two have to agree
// for the place to be restored.
constexpr int kSettingsStep = 1;

} // namespace

// Host is filled before BuildForm runs, since the handlers and the strip created there read it.
// The focus is set last because Volume exists only after BuildForm.
TMixerDlg::TMixerDlg(TMixerHost host, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      Host(std::move(host))
{
    setObjectName("MixerDlg");
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(574, 202);
    BuildForm();
    setWindowTitle(QStringLiteral("Tunecrate V" TCR95_VERSION " - Faderdeck"));
    SetHelpContext(this, hcMixer);
    Volume->setFocus();
}

TMixerDlg::~TMixerDlg() = default;

void TMixerDlg::BuildForm()
{
    PnlMute = Hinted(new QFrame(this), "Mute Buttons, to solo, right button click");
    PnlMute->setObjectName("PnlMute");
    PnlMute->setGeometry(10, 9, 397, 25);
    for (int n = 0; n < 16; ++n) {
        auto* b = new QToolButton(PnlMute);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(n));
        b->setText("M");
        b->setCheckable(true);
        b->setChecked(true); // down: the channel plays
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(10 + 24 * n, 4, 17, 17);
        // A QToolButton emits clicked for the left button only, so the right click that solos a
        // channel is caught in eventFilter.
        b->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [this, n] { BtnMuteClick(n); });
        SpeedButtons[n] = b;
    }

    bvProg = Hinted(new TProgramStrip(*this, this), "GM Program Group");
    bvProg->setObjectName("bvProg");
    bvProg->setGeometry(10, 34, 397, 13);

    PnlChanVol = Hinted(new QFrame(this), "Channel Volumes");
    PnlChanVol->setObjectName("PnlChanVol");
    PnlChanVol->setGeometry(10, 47, 397, 128);
    auto* bevel = new QFrame(PnlChanVol);
    bevel->setObjectName("Bevel1");
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(0, 0, 397, 128);
    QFont small = font();
    small.setPixelSize(8);
    for (int n = 0; n < 16; ++n) {
        auto* s = Hinted(new TSlider(PnlChanVol), "Channel Volumes");
        s->setObjectName(QStringLiteral("Slider%1").arg(n + 1));
        s->setGeometry(8 + 24 * n, 7, 22, 112);
        s->SetTrackWidth(4);
        s->SetTrackColor(palette().color(QPalette::Dark));
        s->SetThumbHeight(13);
        s->SetThumbColor(palette().color(QPalette::Button));
        s->SetMaximum(127);
        s->SetValue(100);
        s->setFont(small);
        // The slider number is captured by value, so each fader reports its own 0-based channel,
        // although the object names and the labels below count from 1.
        s->OnScroll = [this, n](TSlider*, int value) { SliderScroll(n, value); };
        Sliders[n] = s;
        SmallLabel(this, QString::number(n + 1), 10 + 8 + 24 * n, 178, 22);
    }

    PnlMaster = new QFrame(this);
    PnlMaster->setObjectName("PnlMaster");
    PnlMaster->setGeometry(407, 9, 81, 166);
    // Three columns of 27 pixels, each a bar under its value.
    constexpr int kColumn = 27;
    Volume = MasterBar(PnlMaster, "Volume", "Master Volume", kVolumeBarMin, kVolumeBarMax, 0, 2, 16, 5);
    ScrollTempo = MasterBar(PnlMaster, "ScrollTempo", "Scale Tempo", kTempoBarMin, kTempoBarMax, kTempoBarDefault,
                            5, 20, 5 + kColumn);
    ScrollTrans = MasterBar(PnlMaster, "ScrollTrans", "Transpose Song", kTransposeBarMin, kTransposeBarMax, 0, 1, 7,
                            5 + 2 * kColumn);
    QFont value = font();
    value.setPixelSize(9);
    // These texts have to match the bars' starting positions, because no valueChanged has been
    // delivered to write them.
    VolLab = SmallLabel(PnlMaster, "127", 0, 6, kColumn);
    LabTempo = SmallLabel(PnlMaster, "100%", kColumn, 6, kColumn);
    LabTrans = SmallLabel(PnlMaster, "+00", 2 * kColumn, 6, kColumn);
    for (QLabel* l : {VolLab, LabTempo, LabTrans})
        l->setFont(value);
    VolLab->setObjectName("VolLab");
    LabTempo->setObjectName("LabTempo");
    LabTrans->setObjectName("LabTrans");
    SmallLabel(this, "M", 407, 178, kColumn);
    SmallLabel(this, "T", 407 + kColumn, 178, kColumn);
    SmallLabel(this, "P", 407 + 2 * kColumn, 178, kColumn);

    // Volume and transposition are applied when the user's scroll action
    // ends (a click on the bar, a key, the end of a drag); the tempo at
    // every change, also one made by the program.
    connect(Volume, &QScrollBar::valueChanged, this, &TMixerDlg::VolumeChange);
    connect(ScrollTempo, &QScrollBar::valueChanged, this, &TMixerDlg::ScrollTempoChange);
    connect(ScrollTrans, &QScrollBar::valueChanged, this, &TMixerDlg::ScrollTransChange);
    for (QScrollBar* bar : {Volume, ScrollTrans}) {
        const bool volume = bar == Volume;
        // actionTriggered comes from user actions and not from setValue, which is what keeps
        // programmed moves from being sent. A wheel step also arrives as SliderMove, so
        // isSliderDown is needed to tell it from a drag.
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar, volume](int action) {
            // A drag ends at the release; a click, key or wheel step at once.
            if (action == QAbstractSlider::SliderMove && bar->isSliderDown())
                return;
            // The bar's new position is known, its value not yet set.
            bar->setValue(bar->sliderPosition());
            volume ? ApplyVolume() : ApplyTranspose();
        });
        // During a drag the value and label have followed the thumb, so the release only has to
        // send the final value.
        connect(bar, &QScrollBar::sliderReleased, this, [this, volume] { volume ? ApplyVolume() : ApplyTranspose(); });
    }

    BtnStore = Button(this, "&Store", "BtnStore", "Store these settings in the current song in the playlist", 9);
    BtnRecall = Button(this, "&Recall", "BtnRecall", "Apply changes from the song in the playlist", 39);
    BtnReset = Button(this, "&Defaults", "BtnReset", "Restore default settings", 69);
    Button1 = Button(this, "&Help", "Button1", nullptr, 119);
    CloseBtn = Button(this, "&Close", "CloseBtn", "Closes the mixer window", 149);
    // Both stay off until SetTarget is given a record.
    BtnStore->setEnabled(false);
    BtnRecall->setEnabled(false);
    connect(BtnStore, &QPushButton::clicked, this, &TMixerDlg::BtnStoreClick);
    connect(BtnRecall, &QPushButton::clicked, this, &TMixerDlg::BtnRecallClick);
    connect(BtnReset, &QPushButton::clicked, this, &TMixerDlg::BtnResetClick);
    connect(Button1, &QPushButton::clicked, this, [] { ShowHelp(hcMixer); });
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
}

// Gives an empty text when the host supplies no program table or the channel is outside 0..15. The
// drum channel is asked from the player at each call, so a changed drum channel shows at the next
// repaint.
QString TMixerDlg::ProgramText(int channel) const
{
    if (!Host.ChannelPrograms || channel < 0 || channel > 15)
        return {};
    const bool drum = Host.Player && Host.Player->DrumChannel() == channel;
    return QString::fromLatin1(ProgramGroupText((*Host.ChannelPrograms)[channel], drum));
}

void TMixerDlg::PaintProgramGroups()
{
    bvProg->update();
}

// setChecked does not emit clicked, so this can be called from a click handler without calling
// itself again. The metronome callback comes last, when the player's switch and the drum tick
// already have their new state.
void TMixerDlg::SetChannelMute(int channel, bool muted)
{
    if (channel < 0 || channel > 15)
        return;
    SpeedButtons[channel]->setChecked(!muted);
    TMidiPlayer* player = Host.Player;
    if (player)
        player->SetChannelOn(channel, !muted);
    if (Host.MelodyChannel && channel == Host.MelodyChannel() && Host.MelodyMuted)
        Host.MelodyMuted(muted);
    if (player && channel == player->DrumChannel() && Host.DrumsMuted)
        Host.DrumsMuted(muted);
    // Any switching removes a solo mark from the button; SoloClick therefore writes its S after
    // this call.
    SpeedButtons[channel]->setText("M");
    if (Host.ApplyMetronome)
        Host.ApplyMetronome();
}

void TMixerDlg::UnmuteAll()
{
    for (int n = 0; n < 16; ++n)
        SetChannelMute(n, false);
}

// Example: clicking channel 4 while it plays leaves its button unchecked, so muted is passed as
// true. When a solo ends, UnmuteAll overrides the toggle the click has just made, and mutes set
// before the solo are not restored.
void TMixerDlg::BtnMuteClick(int channel)
{
    // The button has toggled already; while one channel is soloed any
    // click ends the solo.
    for (QToolButton* b : SpeedButtons)
        if (b->text() != "M") {
            UnmuteAll();
            return;
        }
    SetChannelMute(channel, !SpeedButtons[channel]->isChecked());
}

// Soloing another channel moves the solo: the former one is muted by the loop, which also sets its
// text back to M.
void TMixerDlg::SoloClick(int channel)
{
    for (int n = 0; n < 16; ++n) {
        if (n == channel) {
            SetChannelMute(n, false);
            SpeedButtons[n]->setText("S");
        } else {
            SetChannelMute(n, true);
        }
    }
}

bool TMixerDlg::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
        for (int n = 0; n < 16; ++n)
            if (o == SpeedButtons[n]) {
                SoloClick(n);
                // Returning true keeps the right press from the button itself; other events go on
                // to the base class.
                return true;
            }
    return QWidget::eventFilter(o, e);
}

// The low four bits of the status byte carry the channel, so channel 9 sends 0xB9, 7, value.
void TMixerDlg::SliderScroll(int channel, int value)
{
    // Controller 7, the channel's volume, at every move by the user.
    if (Host.Player)
        Host.Player->SendShort(std::uint8_t(0xB0 + channel), 7, std::uint8_t(value));
}

void TMixerDlg::VolumeChange(int position)
{
    VolLab->setText(QString::number(VolumeFromBar(position)));
}

void TMixerDlg::ApplyVolume()
{
    if (Host.Player)
        Host.Player->SetVolume(std::uint8_t(VolumeFromBar(Volume->value())));
}

// The label and the player get the same snapped value. The host is told afterwards, because
// Tempo() is read from the player once the new scale is set.
void TMixerDlg::ScrollTempoChange(int position)
{
    const int tempo = SnappedTempo(TempoFromBar(position));
    LabTempo->setText(QString::fromLatin1(TempoScaleText(tempo)));
    if (!Host.Player)
        return;
    Host.Player->SetTempoScale(tempo);
    if (Host.TempoChanged)
        Host.TempoChanged(Host.Player->Tempo());
}

void TMixerDlg::ScrollTransChange(int position)
{
    LabTrans->setText(QString::fromLatin1(TransposeText(position)));
}

void TMixerDlg::ApplyTranspose()
{
    if (Host.Player)
        Host.Player->SetTranspose(TransposeFromBar(ScrollTrans->value()));
    if (Host.KeyReset)
        Host.KeyReset();
}

// The record is not owned. It must stay alive until another record or null is set, since Store and
// Recall write to and read from it.
void TMixerDlg::SetTarget(TMidiFile* record)
{
    target_ = record;
    BtnStore->setEnabled(record != nullptr);
    BtnRecall->setEnabled(record != nullptr);
}

void TMixerDlg::BtnStoreClick()
{
    if (!target_)
        return;
    // Bit n is set when channel n plays. With only channels 0 and 9 muted the mask is 0xFFFF -
    // 0x0001 - 0x0200 = 0xFDFE.
    TMixerMemory m;
    m.Channels = 0;
    for (int n = 0; n < 16; ++n)
        if (SpeedButtons[n]->isChecked())
            m.Channels |= std::uint16_t(1u << n);
    m.Transpose = TransposeFromBar(ScrollTrans->value());
    m.Tempo = TempoFromBar(ScrollTempo->value());
    m.Volume = VolumeFromBar(Volume->value());
    StoreMemory(m, *target_);
}

void TMixerDlg::BtnRecallClick()
{
    if (!target_)
        return;
    const TMixerMemory m = RecalledMemory(*target_);
    // A clear bit means muted, the reverse of the argument's sense. Going through SetChannelMute
    // also ends a solo that is still on.
    for (int n = 0; n < 16; ++n)
        SetChannelMute(n, (m.Channels & (1u << n)) == 0);
    // The tempo needs no call of its own, as the bar's valueChanged passes it to the player.
    ScrollTempo->setValue(TempoBarPosition(m.Tempo));
    // The bar runs against the pitch: a vertical bar has its lowest value at the top, so a
    // transposition of +3 stands at -3, above the middle. Moving it changes only the label, hence
    // the direct call to the player.
    ScrollTrans->setValue(-m.Transpose);
    if (Host.Player)
        Host.Player->SetTranspose(m.Transpose);
    if (Host.KeyReset)
        Host.KeyReset();
    Volume->setValue(VolumeBarPosition(m.Volume));
    if (Host.Player)
        Host.Player->SetVolume(std::uint8_t(m.Volume));
}

void TMixerDlg::BtnResetClick()
{
    // Position 0 is the top of the volume bar and stands for 127, the value sent to the player
    // below.
    Volume->setValue(0);
    ScrollTempo->setValue(kTempoBarDefault);
    ScrollTrans->setValue(0);
    if (Host.Player)
        Host.Player->SetTranspose(0);
    if (Host.KeyReset)
        Host.KeyReset();
    if (Host.Player)
        Host.Player->SetVolume(127);
    UnmuteAll();
}

// Channels outside 0..15 are ignored, which keeps the index within Sliders.
void TMixerDlg::ChannelVolume(int channel, int volume)
{
    if (channel >= 0 && channel < 16)
        Sliders[channel]->SetValue(volume);
}

// The tempo bar is left out: moving it would set the player's tempo scale, while the other two
// only rewrite their labels.
void TMixerDlg::SynthReset()
{
    for (TSlider* s : Sliders)
        s->SetValue(100);
    PaintProgramGroups();
    Volume->setValue(0);
    ScrollTrans->setValue(0);
}

void TMixerDlg::ShowPlayerMaster()
{
    if (!Host.Player)
        return;
    Volume->setValue(VolumeBarPosition(Host.Player->Volume()));
    ScrollTrans->setValue(-Host.Player->Transpose());
}

// Load and Save both use this declaration, so section, keys and defaults cannot drift apart. The
// table is tied to left_ and top_: Load finds them filled after Read, and Save must set them
// before Write.
void TMixerDlg::Declare(TSettingsTable& t)
{
    t.Int(kSettingsStep, "Mixer", "Left", left_, Host.DefaultLeft ? Host.DefaultLeft() : 0);
    t.Int(kSettingsStep, "Mixer", "Top", top_, Host.DefaultTop ? Host.DefaultTop() : 0);
}

void TMixerDlg::Load(const TIniFile& ini)
{
    TSettingsTable t;
    Declare(t);
    t.Read(ini, kSettingsStep);
    // A place from another screen layout is brought back onto this one.
    TPlace place{left_, top_, frameGeometry().width(), frameGeometry().height()};
    // Without a primary screen the place is used as it was read.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect a = screen->availableGeometry();
        place = ClampToArea(place, {a.left(), a.top(), a.width(), a.height()});
    }
    move(place.Left, place.Top);
}

void TMixerDlg::Save(TIniFile& ini)
{
    // pos() and move() both count from the window frame's corner, so saving and loading does not
    // shift the window by the height of its title bar.
    left_ = pos().x();
    top_ = pos().y();
    TSettingsTable t;
    Declare(t);
    t.Write(ini);
}

// The Close button and the title bar's button both end up here, so the host is told in either
// case.
void TMixerDlg::closeEvent(QCloseEvent* e)
{
    QWidget::closeEvent(e);
    if (Host.Closed)
        Host.Closed();
}

} // namespace tcr
