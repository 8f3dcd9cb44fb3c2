"""Second- and third-group stage tune, "action_stage-calm": D minor, 90 BPM.

Intro, 8 bars = exactly 21.333 s: warm pad, harp arpeggios, shaker and soft
toms; in its second half a celesta plays the opening of the flute's melody.
Body, 48 bars = 128 s, looped, long enough that crossing a segment does not
hear it twice: A (flute melody) - B (rising answer, celesta doubling) - C (a
clarinet melody in the relative major) - A' (the melody with a string
counter-line) - D (a hushed interlude: celesta and strings trade the motif
over pad and harp, shaker and toms only) - A'' (the melody with counter-line
and celesta).  Intro, body and every section end on A major, the dominant
that leads back to D minor.
"""

from score import Part, Tune, groove, hold, join

PARTS = [
    Part("pad", 0, 89, "pads", velocity=70),  # warm pad
    Part("strings", 1, 49, "pads", velocity=64, pan=84, step=0.5),  # slow strings
    Part("harp", 2, 46, "arps", velocity=72, pan=40, gate=1.0),
    Part("celesta", 3, 8, "arps", velocity=70, pan=88, step=0.5),
    Part("flute", 4, 73, "lead", velocity=92, step=0.5, gate=0.97, pan=60),
    Part("bass", 5, 35, "bass", velocity=90),  # fretless
    Part("clarinet", 6, 71, "lead", velocity=88, step=0.5, gate=0.95, pan=70),
    Part("drums", 9, 40, "drums"),  # brush kit
]

CHORD = {  # pad voicings
    "Dm": "D3+A3+F4", "Bb": "Bb2+F3+D4", "C": "C3+G3+E4", "Gm": "G2+D3+Bb3",
    "A": "A2+E3+C#4", "F": "F2+C3+A3",
}
ARP_TONES = {  # root, fifth, octave, third above, fifth above
    "Dm": ["D4", "A4", "D5", "F5", "A5"], "Bb": ["Bb3", "F4", "Bb4", "D5", "F5"],
    "C": ["C4", "G4", "C5", "E5", "G5"], "Gm": ["G3", "D4", "G4", "Bb4", "D5"],
    "A": ["A3", "E4", "A4", "C#5", "E5"], "F": ["F3", "C4", "F4", "A4", "C5"],
}
BASS_NOTES = {"Dm": ("D2", "A1"), "Bb": ("Bb1", "F2"), "C": ("C2", "G1"), "Gm": ("G1", "D2"),
              "A": ("A1", "E2"), "F": ("F1", "C2")}


def arp(chord):
    r, f, o, t, h = ARP_TONES[chord]
    return " ".join([r, f, o, t, h, t, o, f] * 2)


def bassline(chord):
    r, f = BASS_NOTES[chord]
    return "%s - - - - - %s - - - - - %s - - -" % (r, f, r)


def bars(fn, chords):
    return join(*[fn(c) for c in chords])


def pad(chords):
    return join(*[hold(CHORD[c], 1) for c in chords])


INTRO_CHORDS = ["Dm", "Bb", "Dm", "Bb", "Dm", "Bb", "Gm", "A"]
A_CHORDS = ["Dm", "Dm", "Bb", "C", "Dm", "Dm", "Gm", "A"]
B_CHORDS = ["Gm", "Bb", "F", "C", "Gm", "Bb", "A", "A"]
C_CHORDS = ["F", "C", "Dm", "Bb", "F", "C", "Gm", "A"]
D_CHORDS = ["Dm", "Bb", "Dm", "Bb", "Gm", "Bb", "Gm", "A"]

# Melodies in eighth notes.  The motif is the rise A - D - E - F.
FORESHADOW = """. . . . . . . . | . . . . . . . . | . . . . . . . . | . . . . . . . . |
                A4 - - - D5 - E5 - | F5 - - - - - - - | G5 - - - D5 - - - | C#5 - - - - - - - |"""
MELODY_A = """A4 - - - D5 - E5 - | F5 - - - E5 - D5 - | D5 - - - - - F5 - | E5 - - - C5 - G4 - |
              A4 - - - D5 - E5 - | F5 - - - A5 - G5 F5 | G5 - - - D5 - Bb4 - | A4 - - - C#5 - E5 - |"""
MELODY_B = """Bb5 - - - A5 - G5 - | F5 - - - D5 - F5 - | A5 - - - G5 - F5 - | E5 - - - - - G5 - |
              Bb5 - - - A5 - G5 - | D6 - - - C6 - Bb5 - | A5 - - - G5 - E5 - | C#5 - - - - - . . |"""
MELODY_C = """F4 - - - A4 - C5 - | E5 - - - D5 - C5 - | D5 - - - - - A4 - | Bb4 - - - A4 - F4 - |
              A4 - - - C5 - F5 - | E5 - - - G5 - E5 - | D5 - - - Bb4 - G4 - | A4 - - - - - . . |"""
HUSH_CELESTA = """A5 - - - D6 - E6 - | F6 - - - - - - - | . . . . . . . . | . . . . . . . . |
                  G5 - - - D6 - - - | Bb5 - - - - - - - | . . . . . . . . | C#6 - - - - - - - |"""
HUSH_STRINGS = """D4 - - - - - - - | D4 - - - - - - - | A4 - - - D5 - E5 - | F5 - - - - - - - |
                  D4 - - - - - - - | F4 - - - - - - - | Bb4 - - - A4 - G4 - | A4 - - - - - - - |"""
COUNTER = """F4 - - - - - - - | A4 - - - - - - - | F4 - - - - - - - | G4 - - - - - - - |
             F4 - - - - - - - | A4 - - - - - - - | Bb4 - - - - - - - | A4 - - - G4 - - - |"""

SHAKER = {"shaker": "o.o.o.o.o.o.o.o."}
PULSE = {"shaker": "o.o.o.o.o.o.o.o.", "tom4": "o.........o.....", "floor": "......o........."}
STEADY = {"kick": "x.........x.....", "rim": "....x.......x...", "shaker": "xoxoxoxoxoxoxoxo", "floor": "......o........."}
SOFT_FILL = {"kick": "x.........x.....", "rim": "....x...........", "shaker": "xoxoxoxoxoxoxoxo",
             "tom2": "........o.o.....", "tom3": "............o.o.", "floor": "..............o."}


def tune():
    t = Tune("calm", 90, PARTS)
    t.section("intro", 8, {"pad": pad(INTRO_CHORDS), "harp": bars(arp, INTRO_CHORDS), "celesta": FORESHADOW,
                           "drums": {k: SHAKER.get(k, "." * 16) * 4 + PULSE.get(k, "." * 16) * 4
                                     for k in ("shaker", "tom4", "floor")}},
              intro=True)
    t.section("A", 8, {"pad": pad(A_CHORDS), "harp": bars(arp, A_CHORDS), "bass": bars(bassline, A_CHORDS),
                       "flute": MELODY_A, "drums": groove(STEADY, 8, SOFT_FILL, crash=False)})
    t.section("B", 8, {"pad": pad(B_CHORDS), "harp": bars(arp, B_CHORDS), "bass": bars(bassline, B_CHORDS),
                       "flute": MELODY_B, "celesta": MELODY_B, "drums": groove(STEADY, 8, SOFT_FILL, crash=False)})
    t.section("C", 8, {"pad": pad(C_CHORDS), "harp": bars(arp, C_CHORDS), "bass": bars(bassline, C_CHORDS),
                       "clarinet": MELODY_C, "drums": groove(STEADY, 8, SOFT_FILL, crash=False)})
    t.section("A again", 8, {"pad": pad(A_CHORDS), "harp": bars(arp, A_CHORDS), "bass": bars(bassline, A_CHORDS),
                             "flute": MELODY_A, "strings": COUNTER, "drums": groove(STEADY, 8, SOFT_FILL, crash=False)})
    t.section("D", 8, {"pad": pad(D_CHORDS), "harp": bars(arp, D_CHORDS), "bass": bars(bassline, D_CHORDS),
                       "celesta": HUSH_CELESTA, "strings": HUSH_STRINGS,
                       "drums": {k: PULSE.get(k, "." * 16) * 8 for k in ("shaker", "tom4", "floor")}})
    t.section("A last", 8, {"pad": pad(A_CHORDS), "harp": bars(arp, A_CHORDS), "bass": bars(bassline, A_CHORDS),
                            "flute": MELODY_A, "celesta": MELODY_A, "strings": COUNTER,
                            "drums": groove(STEADY, 8, SOFT_FILL, crash=False)})
    return t


BUSES = {  # weighted loudness of each bus (dB) and its reverb send
    "pads": (-25.0, 0.40),
    "arps": (-24.0, 0.35),
    "lead": (-20.0, 0.30),
    "bass": (-23.0, 0.05),
    "drums": (-25.0, 0.15),
}
LOOP_START_MS = 21333
FILE = "BGM(action_stage-calm).ogg"
