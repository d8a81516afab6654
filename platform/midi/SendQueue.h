// An output whose sends never wait for the device: short messages, long
// messages and resets go into a lock-free queue, and a thread of the
// output's own hands them to the device in the order they came. For a device
// whose writes can block or sleep (the sequencer's, while the receiving
// client does not keep up): the timer thread's period never waits for it.
// Inside the MIDI device layer.
#pragma once

#include <memory>

#include "platform/midi/DeviceImpl.h"

namespace tcr::mididev {

// The device's messages queued ahead of it, up to this many; a send to a
// full queue fails with MIDIERR_NOTREADY ("busy sending data").
inline constexpr std::size_t kSendQueueCapacity = 4096;

// Wraps device. The device's long messages come back through sink as they
// would without the queue (at once, or later from the device itself);
// ShortMsg and LongMsg only queue, Reset waits until everything queued
// before it has reached the device, Close delivers what is queued and stops
// the thread. A device error on a short message (the port gone) is kept and
// answered to every later send.
std::unique_ptr<OutDevice> QueueSends(std::unique_ptr<OutDevice> device, OutSink& sink);

} // namespace tcr::mididev
