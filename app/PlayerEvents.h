// The player's events as Qt signals. TPlayerEvents installs itself as the
// handler of every event of one player and re-emits each as a signal, so
// the main window, the mixer and the karaoke window can all follow the same
// player; the engine stays free of Qt.
//
// Every signal is emitted on the user-interface thread: the timer and
// MIDI-input threads never call a handler, they post messages that the
// player's windows take on the user-interface thread (the posted-message
// queue), so receivers connect directly and need no locking. Input is
// reported only while something is connected to Input: connecting the first
// receiver turns the player's input notification on, disconnecting the last
// turns it off again.
#pragma once

#include <QObject>
#include <cstdint>
#include <string>

namespace tcr {

class TMidiPlayer;

class TPlayerEvents : public QObject {
    Q_OBJECT
public:
    // Installs itself on the player, which must outlive it.
    explicit TPlayerEvents(TMidiPlayer& player, QObject* parent = nullptr);
    // Removes every handler it installed.
    ~TPlayerEvents() override;

    TMidiPlayer& Player() const { return player_; }

signals:
    void TempoChange(double tempo);
    void TimeChange(int numerator, int denominator);
    void Second();
    void Beat(int beat);
    void BeatOff();
    void PlayChange(bool playing, bool songEnd);
    // The marker's text as the song holds it (Windows-1252).
    void Marker(const std::string& text);
    // A syllable: its offset and length in the player's LyricBuffer.
    void Sybil(std::uint16_t pointer, std::uint16_t length);
    void PauseChange(bool paused);
    // Sharps positive, flats negative; minor for a minor key.
    void KeyChange(int key, bool minor);
    void ChanVol(std::uint8_t channel, std::uint8_t volume);
    // A TMidiModes value.
    void Reset(int mode);
    void ProgChange(std::uint8_t channel, std::uint8_t program);
    // A short message that arrived at the MIDI input (status in the low byte).
    void Input(std::int32_t message);

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    void FollowInput(bool on);

    TMidiPlayer& player_;
    int inputReceivers_ = 0;
};

} // namespace tcr
