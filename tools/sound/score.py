"""The note notation the tunes are written in, and its conversion to timed notes.

A tune is a list of sections; each section lasts a number of bars and gives
every part that plays in it a pattern.  A pattern is a line of steps:

    melodic parts   "E4 - G4 . | A4! - B4* C5+E5 |"
        E4, F#3, Bb2   a note starting on this step (octave 4 holds middle C)
        C5+E5          several notes struck together
        -              the note before is held one more step
        .              rest
        suffix !       accent (louder)      suffix _   soft
        suffix *       short, palm-muted or staccato
        |              bar line, only for the reader (the bar length is checked)

    drum parts      {"kick": "X...x...", "snare": "....X..."}
        X loud, x normal, o ghost, . rest; names as in DRUMS below

A pattern shorter than its section repeats until the section is full.  The
step is a sixteenth note unless the part says otherwise.
"""

import hashlib
import re
from fractions import Fraction

RATE = 44100

DRUMS = {
    "kick": 36, "kick2": 35, "snare": 38, "snare2": 40, "rim": 37, "clap": 39,
    "hat": 42, "pedal": 44, "ohat": 46, "crash": 49, "crash2": 57, "ride": 51,
    "bell": 53, "china": 52, "splash": 55, "tom1": 50, "tom2": 48, "tom3": 47,
    "tom4": 45, "floor": 43, "floor2": 41, "tamb": 54, "shaker": 70, "cabasa": 69,
    "triangle": 81, "woodblock": 76, "cowbell": 56, "timbale": 66,
}

NOTE_BASE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
NOTE_RE = re.compile(r"^([A-G])(#|b)?(-?\d)$")
DRUM_VELOCITY = {"X": 118, "x": 92, "o": 58}


def pitch(name):
    """'C4' is MIDI 60."""
    m = NOTE_RE.match(name)
    if not m:
        raise ValueError("bad note name %r" % name)
    letter, accidental, octave = m.groups()
    shift = {"#": 1, "b": -1, None: 0}[accidental]
    return 12 * (int(octave) + 1) + NOTE_BASE[letter] + shift


def transpose(pattern, semitones):
    """The same melodic pattern moved by a number of semitones."""
    names = ["C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"]

    def move(m):
        p = pitch(m.group(0)) + semitones
        return "%s%d" % (names[p % 12], p // 12 - 1)

    return re.sub(r"[A-G](?:#|b)?-?\d", move, pattern)


class Part:
    """One instrument: a MIDI channel with a General MIDI program.

    bus groups parts that are rendered and mixed together (reverb amount and
    level are set per bus).  power: every note becomes a power chord (root,
    fifth, octave).  gate: how much of its length a note sounds.
    """

    def __init__(self, name, channel, program, bus, step=Fraction(1, 4), power=False, gate=0.92,
                 velocity=96, volume=100, pan=64, octave_double=False, controls=()):
        self.name = name
        self.channel = channel
        self.program = program
        self.bus = bus
        self.step = Fraction(step)
        self.power = power
        self.gate = gate
        self.velocity = velocity
        self.volume = volume
        self.pan = pan
        self.octave_double = octave_double
        self.controls = list(controls)
        self.drums = channel == 9


class Tune:
    """A tune at a fixed tempo in 4/4, built from sections of bars."""

    def __init__(self, name, bpm, parts):
        self.name = name
        self.bpm = bpm
        self.parts = {p.name: p for p in parts}
        self.intro = []  # sections played once: (bars, {part name: pattern}, label)
        self.body = []  # sections that loop
        self.samples_per_beat = Fraction(RATE * 60, 1) / Fraction(bpm)

    def section(self, label, bars, patterns, intro=False):
        for name in patterns:
            if name not in self.parts:
                raise KeyError("%s: unknown part %s" % (label, name))
        (self.intro if intro else self.body).append((bars, patterns, label))

    def intro_bars(self):
        return sum(s[0] for s in self.intro)

    def body_bars(self):
        return sum(s[0] for s in self.body)

    def bar_samples(self):
        return 4 * self.samples_per_beat

    def notes(self, sections, first_bar=0):
        """{part name: [(start sample, length samples, pitch, velocity)]} for the sections.

        first_bar offsets them, so that the same sections can be laid one
        after the other.
        """
        out = {name: [] for name in self.parts}
        bar = first_bar
        for bars, patterns, label in sections:
            for name, pattern in patterns.items():
                part = self.parts[name]
                where = "%s/%s" % (label, name)
                out[name] += place(part, pattern, bar, bars, self.samples_per_beat, where)
            bar += bars
        return out


def split_steps(pattern, where):
    tokens = pattern.replace("|", " | ").split()
    steps = [t for t in tokens if t != "|"]
    return tokens, steps


def check_bars(tokens, per_bar, where):
    count = 0
    for t in tokens:
        if t == "|":
            if count != per_bar:
                raise ValueError("%s: a bar has %d steps, expected %d" % (where, count, per_bar))
            count = 0
        else:
            count += 1


def jitter(where, index, spread):
    """A small fixed velocity variation so repeated notes do not sound machine-stamped."""
    h = hashlib.md5(("%s:%d" % (where, index)).encode()).digest()[0]
    return int(round((h / 255.0 - 0.5) * 2 * spread))


def place(part, pattern, first_bar, bars, spb, where):
    per_bar = int(Fraction(4) / part.step)
    total = per_bar * bars
    step_samples = part.step * spb
    origin = first_bar * 4 * spb
    notes = []
    if part.drums:
        for drum, line in pattern.items():
            steps = [c for c in line if c not in "| "]
            if total % len(steps):
                raise ValueError("%s/%s: %d steps do not fill %d" % (where, drum, len(steps), total))
            for i in range(total):
                c = steps[i % len(steps)]
                if c == ".":
                    continue
                vel = DRUM_VELOCITY[c] + jitter(where + drum, i, 5)
                start = origin + i * step_samples
                notes.append((round(start), round(step_samples), DRUMS[drum], max(1, min(127, vel))))
        return notes
    tokens, steps = split_steps(pattern, where)
    check_bars(tokens, per_bar, where)
    if total % len(steps):
        raise ValueError("%s: %d steps do not fill %d" % (where, len(steps), total))
    seq = [steps[i % len(steps)] for i in range(total)]
    i = 0
    while i < total:
        tok = seq[i]
        if tok in (".", "-"):
            i += 1
            continue
        length = 1
        while i + length < total and seq[i + length] == "-":
            length += 1
        gate = part.gate
        vel = part.velocity
        body = tok
        while body and body[-1] in "!_*":
            mark = body[-1]
            body = body[:-1]
            if mark == "!":
                vel += 18
            elif mark == "_":
                vel -= 24
            else:
                gate = 0.35
        vel += jitter(where, i, 4)
        pitches = [pitch(n) for n in body.split("+")]
        if part.power:
            pitches = sorted({q for p in pitches for q in (p, p + 7, p + 12)})
        if part.octave_double:
            pitches = sorted(set(pitches) | {p + 12 for p in pitches})
        start = origin + i * step_samples
        dur = length * step_samples * gate
        for p in pitches:
            notes.append((round(start), round(dur), p, max(1, min(127, vel))))
        i += length
    return notes


def join(*patterns):
    """Patterns one after the other (bar lines kept)."""
    return " | ".join(p.strip(" |") for p in patterns) + " |"


def hold(notes, bars, steps_per_bar=16):
    """One note or chord held for whole bars, struck again at each bar."""
    bar = notes + " -" * (steps_per_bar - 1)
    return join(*[bar] * bars)


def groove(main, bars, fill=None, crash=True):
    """A drum section: the main bar repeated, the fill (if any) as the last bar,
    and a crash on the section's first beat."""
    names = set(main) | set(fill or {}) | ({"crash"} if crash else set())
    out = {}
    for name in names:
        lines = [main.get(name, "." * 16)] * bars
        if fill:
            lines[-1] = fill.get(name, "." * 16)
        line = "".join(lines)
        if crash and name == "crash":
            line = "X" + line[1:]
        out[name] = line
    return out

