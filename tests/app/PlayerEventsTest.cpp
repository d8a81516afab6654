// The player's events as Qt signals: every window that connects follows the
// same player, and MIDI input reaches them on the user-interface thread.
#include "app/PlayerEvents.h"
#include "midi/Midiplay.h"
#include "platform/midi/MidiDevices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace tcr::test {
namespace {

// Each test gets its own player and adapter on the test devices. The adapter is built on a
// reference to the player, so the player is made first and freed last; the devices are switched on
// before either exists and off after both are gone.
class PlayerEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestMidiDevices(true);
        player = std::make_unique<TMidiPlayer>();
        events = std::make_unique<TPlayerEvents>(*player);
    }
    void TearDown() override
    {
        events.reset();
        player.reset();
        // Lets anything still queued be delivered before the test devices are switched off.
        QCoreApplication::processEvents();
        UseTestMidiDevices(false);
    }
    std::unique_ptr<TMidiPlayer> player;
    std::unique_ptr<TPlayerEvents> events;
};

TEST_F(PlayerEvents, TwoWindowsFollowASongFromItsStartToItsEnd)
{
    std::vector<std::string> mainWindow, mixer;
    QObject::connect(events.get(), &TPlayerEvents::PlayChange, [&](bool playing, bool end) {
        mainWindow.push_back(std::string(playing ? "playing" : "stopped") + (end ? " at the end" : ""));
    });
    // One list takes two signals, so it also shows their order against each other: the start
    // stands before the volume that the song itself sets.
    QObject::connect(events.get(), &TPlayerEvents::ChanVol, [&](std::uint8_t channel, std::uint8_t volume) {
        mixer.push_back("channel " + std::to_string(channel) + " volume " + std::to_string(volume));
    });
    QObject::connect(events.get(), &TPlayerEvents::PlayChange, [&](bool playing, bool) {
        mixer.push_back(playing ? "playing" : "stopped");
    });

    ASSERT_TRUE(player->OpenOutput(int(kRecordingOutputId)));
    TMidiStream& song = player->EventList();
    song.Add(0, ME_TEMPO, 0, 0, 500000);
    // Control change 7 on channel index 3 with value 90, which must arrive as "channel 3 volume
    // 90".
    song.Add(0, 0xB3, 7, 90, 0);
    song.Add(48, 0x93, 60, 100, 0);
    song.Add(96, 0x83, 60, 0, 0);
    player->LoadEvents(480);
    player->Play();
    QElapsedTimer clock;
    clock.start();
    // The loop delivers queued reports while the song plays and gives up after 10 seconds, so a
    // song without an end fails the comparison below and does not hang the run. The call after the
    // loop fetches what the last round left queued.
    while (player->Playing() && clock.elapsed() < 10000) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(mainWindow, (std::vector<std::string>{"playing", "stopped at the end"}));
    EXPECT_EQ(mixer, (std::vector<std::string>{"playing", "channel 3 volume 90", "stopped"}));
}

TEST_F(PlayerEvents, InputIsReportedOnTheInterfaceThreadOnlyWhileSomethingListens)
{
    ASSERT_TRUE(player->OpenOutput(int(kRecordingOutputId)));
    ASSERT_TRUE(player->OpenInput(int(kTestInputId)));
    EXPECT_FALSE(player->ControlRecord().InputNotify.load());

    std::vector<std::int32_t> heard;
    std::vector<std::thread::id> threads;
    // A functor connected without a context object runs in the thread that emits, so the id noted
    // here is that of the emitting thread.
    const auto connection = QObject::connect(events.get(), &TPlayerEvents::Input, [&](std::int32_t message) {
        heard.push_back(message);
        threads.push_back(std::this_thread::get_id());
    });
    EXPECT_TRUE(player->ControlRecord().InputNotify.load());
    InjectMidiInput(0x643C90);
    WaitMidiInputIdle();
    EXPECT_TRUE(heard.empty()); // posted: nothing arrives until the loop runs
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, (std::vector<std::int32_t>{0x643C90}));
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0], std::this_thread::get_id());

    QObject::disconnect(connection);
    EXPECT_FALSE(player->ControlRecord().InputNotify.load());
    InjectMidiInput(0x643C90);
    WaitMidiInputIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.size(), 1u);

    // A window that goes takes its connections with it; another stays.
    auto dialog = std::make_unique<QObject>();
    QObject mixer;
    QObject::connect(events.get(), &TPlayerEvents::Input, dialog.get(), [] {});
    QObject::connect(events.get(), &TPlayerEvents::Input, &mixer, [] {});
    QObject::connect(events.get(), &TPlayerEvents::Beat, dialog.get(), [] {});
    // Naming no signal removes both of dialog's connections, Input and Beat, in one call. mixer
    // still listens to Input, so the flag must stay set.
    QObject::disconnect(events.get(), nullptr, dialog.get(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(player->ControlRecord().InputNotify.load());
    dialog.reset();
    QObject::disconnect(events.get(), &TPlayerEvents::Input, &mixer, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(player->ControlRecord().InputNotify.load());
}

TEST_F(PlayerEvents, TheAdapterTakesItsHandlersAwayWhenItGoes)
{
    EXPECT_TRUE(player->OnPlayChange);
    EXPECT_TRUE(player->OnSybil);
    // The player lives on here, so handlers left in it would lead into a destroyed adapter.
    // TearDown's second reset of the empty pointer does nothing.
    events.reset();
    EXPECT_FALSE(player->OnPlayChange);
    EXPECT_FALSE(player->OnSybil);
    EXPECT_FALSE(player->OnInput());
}

} // namespace
} // namespace tcr::test
