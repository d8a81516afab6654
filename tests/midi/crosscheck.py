#!/usr/bin/python3
"""Independent reading of Standard MIDI Files with mido, for the reader's
cross-check: for each file named on the command line, prints the song length
and every channel message with its absolute tick, in time order (ties in
track order).

    file <path>
    length <milliseconds as a float>
    ev <tick> <status> <data1> <data2>      (decimal, data2 0 when absent)
"""
import sys

import mido


def read(path):
    mf = mido.MidiFile(path)
    print("file %s" % path)
    print("length %.3f" % (mf.length * 1000.0))
    events = []
    for index, track in enumerate(mf.tracks):
        tick = 0
        for order, msg in enumerate(track):
            tick += msg.time
            if msg.is_meta or msg.type == "sysex":
                continue
            b = msg.bytes()
            if not b or b[0] < 0x80 or b[0] >= 0xF0:
                continue
            events.append((tick, index, order, b[0], b[1], b[2] if len(b) > 2 else 0))
    events.sort()
    for tick, _, _, status, d1, d2 in events:
        print("ev %d %d %d %d" % (tick, status, d1, d2))


def main():
    for path in sys.argv[1:]:
        read(path)


if __name__ == "__main__":
    main()
