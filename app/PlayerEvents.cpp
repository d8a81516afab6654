/*
 * Turns the player's callback slots into Qt signals: the constructor fills them with lambdas that
 * emit, and the destructor empties them again. The input slot is handled apart: connectNotify and
 * disconnectNotify keep a count of Input's receivers in inputReceivers_, and FollowInput fills or
 * clears the slot when that count leaves zero or returns to it.
 */
#include "app/PlayerEvents.h"

#include "midi/Midiplay.h"

#include <QMetaMethod>

namespace tcr {

TPlayerEvents::TPlayerEvents(TMidiPlayer& player, QObject* parent) : QObject(parent), player_(player)
{
    TMidiPlayer& p = player_;
    p.OnTempoChange = [this](TMidiPlayer*, double tempo) { emit TempoChange(tempo); };
    p.OnTimeChange = [this](TMidiPlayer*, int num, int den) { emit TimeChange(num, den); };
    p.OnSecond = [this](TMidiPlayer*) { emit Second(); };
    p.OnBeat = [this](TMidiPlayer*, int beat) { emit Beat(beat); };
    p.OnBeatOff = [this](TMidiPlayer*) { emit BeatOff(); };
    p.OnPlayChange = [this](TMidiPlayer*, bool playing, bool songEnd) { emit PlayChange(playing, songEnd); };
    p.OnMarker = [this](TMidiPlayer*, const std::string& text) { emit Marker(text); };
    p.OnSybil = [this](TMidiPlayer*, std::uint16_t pointer, std::uint16_t length) { emit Sybil(pointer, length); };
    p.OnPauseChange = [this](TMidiPlayer*, bool paused) { emit PauseChange(paused); };
    p.OnKeyChange = [this](TMidiPlayer*, int key, bool minor) { emit KeyChange(key, minor); };
    p.OnChanVol = [this](TMidiPlayer*, std::uint8_t chan, std::uint8_t vol) { emit ChanVol(chan, vol); };
    p.OnReset = [this](TMidiPlayer*, TMidiModes mode) { emit Reset(mode); };
    p.OnProgChange = [this](TMidiPlayer*, std::uint8_t chan, std::uint8_t prog) { emit ProgChange(chan, prog); };
}

// The lambdas capture this, so a slot left filled would call into a destroyed object. The input
// slot is cleared too, whatever the count says.
TPlayerEvents::~TPlayerEvents()
{
    TMidiPlayer& p = player_;
    p.OnTempoChange = nullptr;
    p.OnTimeChange = nullptr;
    p.OnSecond = nullptr;
    p.OnBeat = nullptr;
    p.OnBeatOff = nullptr;
    p.OnPlayChange = nullptr;
    p.OnMarker = nullptr;
    p.OnSybil = nullptr;
    p.OnPauseChange = nullptr;
    p.OnKeyChange = nullptr;
    p.OnChanVol = nullptr;
    p.OnReset = nullptr;
    p.OnProgChange = nullptr;
    p.SetOnInput(nullptr);
}

// Qt may call these two with its connection lock held: they count the
// receivers of Input instead of asking Qt.
void TPlayerEvents::connectNotify(const QMetaMethod& signal)
{
    // Only the step from 0 to 1 installs the handler; a second receiver just raises the count to
    // 2.
    if (signal == QMetaMethod::fromSignal(&TPlayerEvents::Input) && ++inputReceivers_ == 1)
        FollowInput(true);
}

void TPlayerEvents::disconnectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&TPlayerEvents::Input)) {
        // The test for a positive count comes first, so the count cannot fall below zero.
        if (inputReceivers_ > 0 && --inputReceivers_ == 0)
            FollowInput(false);
    } else if (!signal.isValid()) {
        // Several connections went at once: count again once the lock is free.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // An invalid signal does not tell how many Input connections went, so the count is
                // replaced, not lowered. With this as the context object, the queued call is
                // dropped if the object is destroyed first.
                inputReceivers_ = receivers(SIGNAL(Input(std::int32_t)));
                FollowInput(inputReceivers_ > 0);
            },
            Qt::QueuedConnection);
    }
}

void TPlayerEvents::FollowInput(bool on)
{
    if (on)
        player_.SetOnInput([this](TMidiPlayer*, std::int32_t message) { emit Input(message); });
    else
        player_.SetOnInput(nullptr);
}

} // namespace tcr
