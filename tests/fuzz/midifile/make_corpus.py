#!/usr/bin/python3
"""Writes the seed corpus of fuzz_midifile: small valid files of every layout
the reader knows and damaged ones that end in each of its error codes."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def varlen(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


def meta(delta, kind, data):
    if isinstance(data, str):
        data = data.encode("latin-1")
    return varlen(delta) + bytes([0xFF, kind]) + varlen(len(data)) + data


def sysex(delta, body, status=0xF0):
    return varlen(delta) + bytes([status]) + varlen(len(body)) + bytes(body)


END = b"\x00\xFF\x2F\x00"


def track(body, ident=b"MTrk", length=None):
    return ident + struct.pack(">I", len(body) if length is None else length) + body


def smf(tracks, fmt=1, division=96, count=None):
    head = b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks) if count is None else count, division)
    return head + b"".join(tracks)


notes = b"\x00\x90\x3C\x64\x60\x3E\x50\x00\x80\x3C\x00\x30\xB0\x07\x64\x00\xC0\x05\x10\xE0\x00\x40\x00\xD0\x20"
conductor = (meta(0, 0x03, "Song Title") + meta(0, 0x02, "(C) Tune 1000") + meta(0, 0x51, b"\x07\xA1\x20")
             + meta(0, 0x58, b"\x03\x02\x18\x08") + meta(0, 0x59, b"\xFE\x01") + meta(96, 0x51, b"\x03\xD0\x90")
             + meta(0, 0x06, "Verse") + meta(10, 0x07, "Cue") + END)
lyrics = (meta(0, 0x01, "@KMIDI KARAOKE FILE") + meta(10, 0x05, "Hel") + meta(5, 0x05, "lo ")
          + meta(0, 0x01, "\\world") + meta(5, 0x01, "/again") + END)
gs = sysex(0, [0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7])
gm = sysex(0, [0x7E, 0x7F, 0x09, 0x01, 0xF7])
xg = sysex(0, [0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7])

seeds = {
    "format0.mid": smf([track(notes + END)], fmt=0),
    "format1.mid": smf([track(conductor), track(notes + END), track(lyrics)]),
    "sysex.mid": smf([track(gs + gm + xg + sysex(3, [1, 2, 3], 0xF7) + sysex(0, [0x11] * 300 + [0xF7]) + notes + END)], fmt=0),
    "system_bytes.mid": smf([track(b"\x00\x90\x3C\x64\x00\xF2\x01\x02\x00\xF3\x01\x00\xF8\x00\x3E\x10" + END)], fmt=0),
    "smpte.mid": smf([track(notes + END)], fmt=0, division=0xE728),
    "early_end.mid": smf([track(notes + END + b"\x00" * 10), track(notes + END)]),
    "overrun.mid": smf([track(notes + END, length=4), track(notes + END)]),
    "fewer_tracks.mid": smf([track(notes + END)], count=3),
    "cut_off.mid": smf([track(notes + END)], fmt=0)[:-6],
    "not_midi.mid": b"RIFF\x00\x00\x00\x04RMID",
    "format2.mid": smf([track(notes + END)], fmt=2),
    "zero_tracks.mid": smf([track(notes + END)], count=0),
    "division0.mid": smf([track(notes + END)], division=0),
    "bad_track.mid": smf([track(notes + END, ident=b"MTrx")]),
    "foreign_chunk.mid": smf([track(notes + END), track(notes + END, ident=b"XFIH")]),
    "running_status.mid": smf([track(b"\x00\x40\x40" + END)], fmt=0),
    "unknown.mid": smf([track(b"\x00\xF1\x00" + END)], fmt=0),
    "varlen.mid": smf([track(b"\x81" * 17 + b"\x00\x90\x3C\x01" + END)], fmt=0),
    # A lyric that claims 40,000 bytes: the missing bytes read as 0.
    "lyric_overflow.mid": smf([track(b"\x01\xFF\x05" + varlen(40000))], fmt=0),
}

os.makedirs(HERE, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
