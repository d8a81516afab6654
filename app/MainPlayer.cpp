// The player panel: loading a playlist entry into the player, starting a
// song with the reset that the reset mode chooses, the transport buttons,
// what the end of a song and the intro scan move on to, seeking with the
// time slider, rows dropped on the panel, and the Midi menu (Setup...,
// Reset Synth, Enable Input, Enable Output). The decisions themselves are
// Qt-free (app/PlayerRules.h, catalogue/Playlist.h); the displays are in
// MainDisplay.cpp.
#include "app/DeviceLists.h"
#include "app/MainTunecrate.h"
#include "app/PlayerEvents.h"
#include "app/PlayerRules.h"
#include "app/SongEvents.h"
#include "catalogue/Playlist.h"
#include "catalogue/TextRoutines.h"
#include "controls/Timeslid.h"
#include "controls/dragpan.h"
#include "dialogs/Midi.h"
#include "midi/SmfReader.h"
#include "midi/SongReader.h"
#include "midi/Midiplay.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QTreeView>

namespace tcr {

namespace {
// A quick-scanned record learns what the song says about itself once the
// player has read it; any record without a length or a date gets them.
// True when the record's shown fields may have changed.
bool RefreshLoadedRecord(TMidiFile& rec, const TMidiPlayer& p, bool useTitle)
{
    if (rec.Flags & mfQuickScanned) {
        UpdateMidiFileInfo(rec, p, useTitle);
        return true;
    }
    bool changed = false;
    if (rec.Length < 0) {
        rec.Length = p.TotalTime() / 1000;
        changed = true;
    }
    if (rec.Date == 0) {
        rec.Date = p.Filedate();
        changed = true;
    }
    return changed;
}

void SendResets(TMidiPlayer& p, const std::vector<SongReset>& resets)
{
    for (SongReset r : resets) {
        switch (r) {
        case SongReset::Channel:
            for (int chan = 0; chan < 16; ++chan)
                p.ResetChannel(chan);
            break;
        case SongReset::GM:
            p.SendGMReset();
            break;
        case SongReset::GS:
            p.SendGSReset();
            break;
        case SongReset::XG:
            p.SendXGReset();
            break;
        }
    }
}
} // namespace

void TMainTunecrate::ConnectPlayerPanel()
{
    TPlayerEvents* ev = PlayerEvents.get();
    connect(ev, &TPlayerEvents::PlayChange, this, &TMainTunecrate::PlayerPlayChange);
    connect(ev, &TPlayerEvents::Beat, this, &TMainTunecrate::PlayerBeat);
    connect(ev, &TPlayerEvents::BeatOff, this, &TMainTunecrate::PlayerBeatOff);
    connect(ev, &TPlayerEvents::TimeChange, this, &TMainTunecrate::PlayerTimeChange);
    connect(ev, &TPlayerEvents::TempoChange, this, &TMainTunecrate::PlayerTempoChange);
    connect(ev, &TPlayerEvents::KeyChange, this, &TMainTunecrate::PlayerKeyChange);
    connect(ev, &TPlayerEvents::Reset, this, &TMainTunecrate::PlayerReset);
    connect(ev, &TPlayerEvents::ProgChange, this,
            [this](std::uint8_t chan, std::uint8_t prog) { PlayerProgChange(chan, prog); });
    connect(ev, &TPlayerEvents::Second, this, &TMainTunecrate::PlayerSecond);
    connect(ev, &TPlayerEvents::Marker, this, &TMainTunecrate::PlayerMarker);

    connect(PlayCombo, &QComboBox::activated, this, [this] { PlayComboChange(); });
    connect(PlayBtn, &QToolButton::clicked, this, &TMainTunecrate::PlayBtnClick);
    connect(StopBtn, &QToolButton::clicked, this, &TMainTunecrate::StopBtnClick);
    connect(btnPrev, &QToolButton::clicked, this, &TMainTunecrate::btnPrevClick);
    connect(btnNext, &QToolButton::clicked, this, &TMainTunecrate::btnNextClick);
    connect(btnRandom, &QToolButton::clicked, this, &TMainTunecrate::btnRandomClick);
    Locator->OnChange = [this](TTimeSlider*, int time, int measure) { LocatorChange(time, measure); };
    Locator->OnEndMove = [this](TTimeSlider*) { LocatorEndMove(); };
    connect(FileList, &QAbstractItemView::doubleClicked, this, [this] { FileListDblClick(); });
    connect(FileListIcons, &QAbstractItemView::doubleClicked, this, [this] { FileListDblClick(); });

    connect(miMidiSetup, &QAction::triggered, this, &TMainTunecrate::miMidiClick);
    connect(miResetSynth, &QAction::triggered, this, &TMainTunecrate::ResetSynth1Click);
    connect(miEnableInput, &QAction::triggered, this, &TMainTunecrate::miEnableInClick);
    connect(miEnableOutput, &QAction::triggered, this, &TMainTunecrate::miEnableOutClick);
    connect(miPlay, &QAction::triggered, this, &TMainTunecrate::miPlayClick);
    connect(miAddToList, &QAction::triggered, this, &TMainTunecrate::miAddToListClick);
    connect(miClear, &QAction::triggered, this, &TMainTunecrate::miClearClick);
    connect(miShowInFilelist, &QAction::triggered, this, &TMainTunecrate::ShowinFilelist1Click);
    connect(miOpenPL, &QAction::triggered, this, &TMainTunecrate::miOpenPLClick);
    connect(miSavePL, &QAction::triggered, this, &TMainTunecrate::miSavePLClick);
    connect(PlayPopup, &QMenu::aboutToShow, this, &TMainTunecrate::PlayPopupPopup);

    PnlMedia->OnButtonClick = [this](TDragPanel*) { PnlMediaButtonClick(); };
    PnlMedia->OnKnobMouseDown = [this](TDragPanel*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        PnlMediaKnobMouseDown();
    };
    // Rows of the file list dropped on the panel or the playlist are played.
    for (QWidget* w : {static_cast<QWidget*>(PnlMedia), static_cast<QWidget*>(PlayCombo)}) {
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    }
    links_.playlist.Attach(Catalogue, [this](const TRecordSet& freed) {
        const TMidiFile* selected = SelectedEntry();
        for (int i = Playlist.Count() - 1; i >= 0; --i)
            if (freed.Contains(Playlist.ObjectAs<TMidiFile>(i)))
                Playlist.Delete(i);
        ShowPlaylist(selected && !freed.Contains(selected) ? Playlist.IndexOfObject(selected) : -1);
    });
}

bool TMainTunecrate::PlayComboChange()
{
    TMidiFile* rec = SelectedEntry();
    if (!rec)
        return false;
    const bool wasPlaying = Player->Playing();
    if (wasPlaying)
        Player->Stop(false);
    const std::string shown = rec->Path + "/" + rec->Name;
    if (!Player->LoadFile(AliasedFileName(shown, DriveAlias, DriveFrom, DriveTo))) {
        MessageBox(this, LoadErrorText(shown, MidiErrorName(Player->Error())), "Midifile Error...",
                   MB_OK | MB_ICONSTOP);
        return false;
    }
    miSaveLyrics->setEnabled(Player->IsKaraoke);
    auto lyrics = std::make_shared<TLyrics>();
    const std::size_t used = std::min<std::size_t>(std::size_t(std::max(0, Player->LyricLength)),
                                                   Player->LyricBuffer.size());
    lyrics->Bytes.assign(Player->LyricBuffer.begin(), Player->LyricBuffer.begin() + std::ptrdiff_t(used));
    SongEvents->SetLyrics(std::move(lyrics));
    CurrentSong = rec;
    Locator->SetTotalTime(Player->TotalTime() / 1000);
    Locator->SetMeasures(Player->TotalBars);
    Locator->SetCurTime(0);
    Locator->SetCurMeasure(0);
    if (RefreshLoadedRecord(*rec, *Player, miTrkTitle->isChecked()))
        RefreshVisibleSelection();
    if (wasPlaying)
        StartSong();
    emit SongEvents->SongLoaded(rec);
    return true;
}

void TMainTunecrate::StartSong()
{
    // A player without a song has nothing to start: no reset, and no song
    // end that would start the same nothing again.
    if (!Player->Loaded())
        return;
    const std::vector<SongReset> resets =
        ResetsAtStart(ResetMode, Player->Synth(), Player->IsGM, Player->IsGS, Player->IsXG);
    SendResets(*Player, resets);
    // The reset takes the synthesizer back to full volume and no
    // transposition; the song plays with the mixer's master settings (the
    // recalled mix of its record among them), which the mixer shows again.
    if (!resets.empty())
        Player->ResendVolumeAndTranspose();
    KaraokeClosed = false;
    emit SongEvents->SongStarting();
    MarkerText.clear();
    pnlMarker->clear();
    btnPrev->setEnabled(PreviousEntry(PlayIndex(), Playlist.Count()) >= 0);
    btnNext->setEnabled(NextEntry(PlayIndex(), Playlist.Count()) >= 0);
    Player->SetMuteMSBBank(MuteMSBBankFor(Player->IsXG, Player->Synth()));
    Player->Play();
    ApplyMetronome();
}

void TMainTunecrate::ApplyMetronome()
{
    const int drums = Player->DrumChannel();
    Player->SetMetronome(MetronomeOn(MetroWhen, drums > 15 || Player->ChannelOn(drums)));
}

void TMainTunecrate::PlayBtnClick()
{
    if (Player->Playing())
        Player->Pause();
    else if (Player->Paused())
        Player->Play();
    else
        StartSong();
}

void TMainTunecrate::StopBtnClick()
{
    Player->Stop(false);
    // The stop's notes-off lets every note ring out its release; Stop means
    // silence now, so the sounding voices are cut as well (All Sound Off).
    for (std::uint8_t chan = 0; chan < 16; ++chan)
        Player->SendShort(std::uint8_t(0xB0 | chan), 120, 0);
}

void TMainTunecrate::btnPrevClick()
{
    const int prev = PreviousEntry(PlayIndex(), Playlist.Count());
    if (prev < 0)
        return;
    SelectEntry(prev);
    PlayComboChange();
}

void TMainTunecrate::btnNextClick()
{
    const int next = NextEntry(PlayIndex(), Playlist.Count());
    if (next < 0)
        return;
    SelectEntry(next);
    PlayComboChange();
}

void TMainTunecrate::btnRandomClick()
{
    if (!btnRandom->isChecked())
        return;
    const TMidiFile* selected = SelectedEntry();
    ShuffleStrings(Playlist);
    ShowPlaylist(selected ? Playlist.IndexOfObject(selected) : -1);
}

void TMainTunecrate::PlayerPlayChange(bool playing, bool songEnd)
{
    PlayBtn->setIcon(QIcon(playing ? BmpPause : BmpPlay));
    StopBtn->setEnabled(playing || Player->Paused());
    if (!songEnd || panel_.inSongEnd)
        return;
    Locator->SetCurTime(0);
    Locator->SetCurMeasure(0);
    const int next = EntryAfterSongEnd(PlayIndex(), Playlist.Count(), btnRepeat->isChecked());
    if (next < 0)
        return;
    // The load's error box runs its own message loop: no second song end
    // may start another load from inside it.
    panel_.inSongEnd = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{panel_.inSongEnd};
    SelectEntry(next);
    if (PlayComboChange() && AutoPlay && !Player->Playing())
        StartSong();
}

void TMainTunecrate::LocatorEndMove()
{
    if (Locator->SliderMode() == TSliderMode::smTime)
        Player->SetCurrentTime(Locator->CurTime());
    else
        Player->SetCurrentBar(Locator->CurMeasure());
}

bool TMainTunecrate::MediaDrop(QEvent* e)
{
    const auto type = e->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(e);
    QObject* source = drop->source();
    if (source != static_cast<QObject*>(FileList) && source != static_cast<QObject*>(FileListIcons))
        return false;
    drop->acceptProposedAction();
    if (type == QEvent::Drop)
        miPlayClick();
    return true;
}

void TMainTunecrate::FileListDblClick()
{
    // The second press of a double click comes as the double click itself:
    // the items follow the selection it made before the click runs Play.
    FileListMouseDown();
    miPlay->trigger();
}

TMidiDlg& TMainTunecrate::MidiDlg()
{
    return Windows.Get<TMidiDlg>([this] {
        TMidiDlgHost host;
        host.Player = Player.get();
        host.MidiInDevices = &MidiInDevices;
        host.MidiOutDevices = &MidiOutDevices;
        host.SynthHistory = &SynthHistory;
        // Input for the drum-map learning arrives as posted messages, taken
        // on this thread by the player's adapter.
        host.FollowInput = [this, input = QMetaObject::Connection()](
                               std::function<void(std::int32_t)> receiver) mutable {
            disconnect(input);
            if (receiver)
                input = connect(PlayerEvents.get(), &TPlayerEvents::Input, this, std::move(receiver));
        };
        return std::make_unique<TMidiDlg>(std::move(host), this);
    });
}

void TMainTunecrate::miMidiClick()
{
    TMidiDlg& dlg = MidiDlg();
    TMidiFields fields{MelodyChannel, IntroTime, AutoPlay, MetroWhen, ResetMode, MidiInDev, MidiOutDev};
    if (dlg.Execute(fields) != TMidiDlg::mrOk)
        return;
    MelodyChannel = fields.MelodyChannel;
    IntroTime = fields.IntroTime;
    AutoPlay = fields.AutoPlay;
    MetroWhen = fields.MetroWhen;
    ResetMode = fields.ResetMode;
    const int out = dlg.OutputIndex() - 1;
    if (dlg.OutputIndex() >= 0 && out != MidiOutDev) {
        MidiOutDev = out;
        miEnableOutput->setChecked(OpenOutputPort()); // no message: the tick shows the result
    }
    const int in = dlg.InputIndex();
    if (in >= 0 && in != MidiInDev) {
        MidiInDev = in;
        miEnableInput->setChecked(Player->OpenInput(MidiInDev));
    }
    ApplyMetronome();
    ApplyResetMode();
}

bool TMainTunecrate::OpenOutputPort()
{
    // A device number that no longer exists, or an old device that refuses
    // its close, counts as a port that did not open.
    try {
        return Player->OpenOutput(MidiOutDev);
    } catch (const std::exception&) {
        return false;
    }
}

void TMainTunecrate::ResetSynth1Click()
{
    SendResets(*Player, ResetsForSynth(Player->Synth()));
}

void TMainTunecrate::miEnableInClick()
{
    // The action has inverted its tick already.
    if (!miEnableInput->isChecked()) {
        Player->CloseInput();
        return;
    }
    if (!Player->OpenInput(MidiInDev)) {
        MessageBox(this,
                   "The Midi input couldn't be opened.\rTo enable input later, choose Enable Input from the "
                   "Options menu",
                   "Midi Error", MB_OK | MB_ICONSTOP);
        miEnableInput->setChecked(false);
    }
}

void TMainTunecrate::miEnableOutClick()
{
    if (!miEnableOutput->isChecked()) {
        Player->CloseOutput();
        return;
    }
    if (!OpenOutputPort()) {
        MessageBox(this,
                   "The Midi output couldn't be opened.\rTo enable output later, choose Enable Output from the "
                   "Options menu",
                   "Midi Error", MB_OK | MB_ICONSTOP);
        miEnableOutput->setChecked(false);
    }
}

void TMainTunecrate::ResolveSavedPorts(const TIniFile& ini)
{
    MidiOutDev = FindSavedPort(MidiOutDevices, MidiOutDev, ini.ReadString("Midi", "MidiOutName", ""), -1);
    MidiInDev = FindSavedPort(MidiInDevices, MidiInDev, ini.ReadString("Midi", "MidiInName", ""), 0);
}

void TMainTunecrate::WriteSavedPorts(TIniFile& ini) const
{
    ini.WriteString("Midi", "MidiOutName", SavedPortName(MidiOutDevices, MidiOutDev, -1));
    ini.WriteString("Midi", "MidiInName", SavedPortName(MidiInDevices, MidiInDev, 0));
}

} // namespace tcr
