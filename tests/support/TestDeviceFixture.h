// A test on the test MIDI devices: they take the place of the real ones for
// the test, start empty, and every message they posted is delivered before
// the real devices come back.
#pragma once

#include <gtest/gtest.h>

#include "platform/midi/Messages.h"
#include "platform/midi/MidiDevices.h"

namespace tcr {

class TestDeviceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestMidiDevices(true);
        ResetTestMidiDevices();
    }
    void TearDown() override
    {
        ResetTestMidiDevices();
        while (ProcessPostedMessages() != 0) {
        }
        UseTestMidiDevices(false);
    }
};

} // namespace tcr
