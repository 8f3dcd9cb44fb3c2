"""Minimal Standard MIDI File writer.

Times are given in audio samples at 44100 Hz and written with a clock of one
tick per millisecond (1000 ticks per quarter at 1000000 microseconds per
quarter).  fluidsynth's MIDI player counts time in whole milliseconds, so
with this clock its conversion from time to ticks is exact and the same
notes a whole number of 640 ms later start on exactly the same position of
its 64-sample processing blocks.
"""

import struct

SAMPLE_RATE = 44100
TICKS_PER_QUARTER = 1000
MICROSECONDS_PER_QUARTER = 1000000  # one tick per millisecond


def tick(sample):
    return int(round(sample * 1000 / SAMPLE_RATE))


def vlq(n):
    """Variable-length quantity as used for delta times."""
    if n < 0:
        raise ValueError("negative delta time")
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track_chunk(events):
    """events: list of (tick, priority, bytes); sorted and written with deltas.

    At the same tick a lower priority goes first (note-offs before note-ons,
    so a repeated pitch is released before it is struck again).
    """
    data = bytearray()
    now = 0
    for tick, _prio, msg in sorted(events, key=lambda e: (e[0], e[1])):
        data += vlq(tick - now)
        data += msg
        now = tick
    data += vlq(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def write(path, channels):
    """Write a format-1 file.

    channels: list of dicts with keys
      channel (0-15), program (0-127 or None for drums),
      controls: list of (controller, value) sent at tick 0,
      notes: list of (start sample, length in samples, pitch, velocity).
    """
    tempo = struct.pack(">I", MICROSECONDS_PER_QUARTER)[1:]
    chunks = [track_chunk([(0, 0, b"\xff\x51\x03" + tempo)])]
    for ch in channels:
        c = ch["channel"]
        ev = []
        if ch.get("program") is not None:
            ev.append((0, 0, bytes([0xC0 | c, ch["program"]])))
        for num, val in ch.get("controls", []):
            ev.append((0, 1, bytes([0xB0 | c, num, val])))
        for start, length, pitch, vel in ch["notes"]:
            on = tick(start)
            off = max(on + 1, tick(start + length))
            ev.append((on, 3, bytes([0x90 | c, pitch, vel])))
            ev.append((off, 2, bytes([0x80 | c, pitch, 0])))
        chunks.append(track_chunk(ev))
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), TICKS_PER_QUARTER)
    with open(path, "wb") as f:
        f.write(header + b"".join(chunks))
