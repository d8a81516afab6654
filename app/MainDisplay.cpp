// The displays of the media panel while a song plays: the black display's
// tempo, meter, key, synthesizer type, bar and elapsed time with the four
// beat lights, the marker panel of the status line, the time slider's
// display and mode, the programs kept for the mixer, and the intro scan
// that moves on once a second. Every text comes from app/PlayerDisplay.h;
// the handlers only run on the player's events.
#include "app/MainTunecrate.h"
#include "app/PlayerDisplay.h"
#include "catalogue/Playlist.h"
#include "controls/Timeslid.h"
#include "midi/Midiplay.h"
#include "platform/qt/QtMeasure.h"
#include "platform/qt/QtText.h"

#include <QLabel>
#include <QToolButton>

namespace tcr {

namespace {
QString Text(const std::string& s)
{
    return QString::fromLatin1(s.data(), int(s.size()));
}

void Fill(QWidget* led, const char* colour)
{
    led->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #0b2a0b; border-radius: 3px;")
                           .arg(QLatin1String(colour)));
}
} // namespace

void TMainTunecrate::PlayerBeat(int beat)
{
    if (beat == 0) {
        Fill(Led[0], "#ff0000");
        if (!Locator->Moving()) {
            Locator->SetCurMeasure(Player->CurrentBar());
            labBars->setText(QString::number(Player->CurrentBar()));
        }
    } else {
        Fill(Led[0], "#008000");
    }
    const int light = BeatLight(beat, BeatNumerator, BeatDenominator);
    if (light >= 0)
        Led[light]->setVisible(true);
}

void TMainTunecrate::PlayerBeatOff()
{
    for (QWidget* led : Led)
        led->setVisible(false);
}

void TMainTunecrate::PlayerTimeChange(int numerator, int denominator)
{
    BeatNumerator = numerator;
    BeatDenominator = denominator;
    labMeter->setText(Text(MeterText(numerator, denominator)));
}

void TMainTunecrate::PlayerTempoChange(double tempo)
{
    labTempo->setText(Text(TempoText(tempo, Player->TempoScale())));
}

void TMainTunecrate::PlayerKeyChange(int key, bool minor)
{
    labKey->setText(Text(KeyText(key, minor)));
}

void TMainTunecrate::PlayerReset(int mode)
{
    // The mixer follows the same reset itself (its sliders and bars).
    if (Player->Synth() > 0)
        ChannelPrograms.fill(0);
    labType->setText(Text(SynthTypeText(mode)));
}

void TMainTunecrate::PlayerProgChange(int channel, int program)
{
    if (channel >= 0 && channel < 16)
        ChannelPrograms[std::size_t(channel)] = std::uint8_t(program);
}

void TMainTunecrate::PlayerSecond()
{
    if (Locator->Moving())
        return;
    const int seconds = Player->CurrentTime();
    Locator->SetCurTime(seconds);
    labTime->setText(Text(ElapsedText(seconds)));
    // The intro scan: past the intro time, the next entry plays.
    const int next = EntryAfterIntro(btnIntro->isChecked(), seconds, IntroTime, PlayIndex(), Playlist.Count());
    if (next >= 0) {
        SelectEntry(next);
        PlayComboChange();
    }
}

void TMainTunecrate::PlayerMarker(const std::string& marker)
{
    MarkerText = marker;
    pnlMarkerResize();
}

void TMainTunecrate::pnlMarkerResize()
{
    const QtTextMeasure measure(font());
    pnlMarker->setText(FromAnsi(MarkerCaption(MarkerText, measure, pnlMarker->contentsRect().width())));
}

void TMainTunecrate::LocatorChange(int time, int measure)
{
    labTime->setText(Text(SliderTimeText(time)));
    labBars->setText(QString::number(measure));
}

void TMainTunecrate::labTimeClick()
{
    Locator->SetSliderMode(TSliderMode::smTime);
}

void TMainTunecrate::labBarsClick()
{
    Locator->SetSliderMode(TSliderMode::smMeasure);
}

} // namespace tcr
