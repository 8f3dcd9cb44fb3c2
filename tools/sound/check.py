"""Measures the generated sounds and fails on anything out of bounds.

For every file: it decodes, its rate and channels, its length, its peak
(below -1 dBFS).  Effects: sound from the first millisecond, no click at
either end.  Tunes: 60 to 160 s, a loop body of whole bars, and the loop seam: the
file's last samples followed by the samples at the loop start must join like
any other neighbouring samples (no jump in value or slope, nothing a linear
predictor would not expect); for a tune with an intro, the file's last
samples must also repeat the samples just before the loop start.

Usage: check.py DATA_DIR      (exit status 1 on a failure)
"""

import os
import subprocess
import sys
import tempfile

import numpy as np

RATE = 44100
PEAK_LIMIT_DB = -1.0
EFFECTS = ["explode.wav", "playerJump.wav", "playerLand.wav", "playerShoot.wav", "playerDamaged.wav", "playerDied.wav"]
# file, loop start in ms (None: loops from the start), tempo in beats a minute (4/4)
TUNES = [
    ("BGM(menu-aggressive).ogg", None, 150),
    ("BGM(action_stage-rock).ogg", None, 140),
    ("BGM(action_stage-calm).ogg", 21333, 90),
    ("BGM(boss_stage-rock).ogg", 21333, 180),
]


def decode(path):
    """(samples as float array (n, channels), rate)."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "x.wav")
        if path.endswith(".ogg"):
            subprocess.run(["oggdec", "-Q", "-o", wav, path], check=True)
        elif path.endswith(".mp3"):
            subprocess.run(["lame", "--quiet", "--decode", path, wav], check=True)
        else:
            wav = path
        info = subprocess.run(["soxi", wav], capture_output=True, text=True, check=True).stdout
        rate = int(float(info.split("Sample Rate")[1].split(":")[1].split()[0]))
        channels = int(info.split("Channels")[1].split(":")[1].split()[0])
        raw = subprocess.run(["sox", wav, "-t", "f32", "-"], capture_output=True, check=True).stdout
    return np.frombuffer(raw, "<f4").astype(np.float64).reshape(-1, channels), rate


def peak_db(x):
    return 20 * np.log10(np.max(np.abs(x)) + 1e-12)


def seam_report(x, loop_start):
    """How the end of the file joins the loop start, against the music around it.

    step and slope: the jump in value and the change of slope (second
    difference) across the seam, each divided by the 99.9th percentile of the
    same quantity in the music after the loop start; under 1 means the seam is
    no sharper than ordinary music.  surprise: see prediction_surprise.
    """
    n = 4096
    joined = np.concatenate([x[-n:], x[loop_start : loop_start + n]])
    seam = n
    nearby = x[loop_start : loop_start + 20 * n]
    ref1 = np.percentile(np.abs(np.diff(nearby, axis=0)), 99.9)
    ref2 = np.percentile(np.abs(np.diff(nearby, 2, axis=0)), 99.9)
    step = np.max(np.abs(joined[seam] - joined[seam - 1])) / ref1
    d2 = np.abs(np.diff(joined, 2, axis=0))
    slope = max(np.max(d2[seam - 2]), np.max(d2[seam - 1])) / ref2

    surprise = max(prediction_surprise(joined[:, ch], seam) for ch in range(joined.shape[1]))
    return step, slope, surprise


def prediction_surprise(s, seam, order=32):
    """A linear predictor fitted to the music just before the seam predicts each
    sample from the 32 before it; this is its largest error on the first samples
    after the seam, divided by the 99.5th percentile of its errors around the
    seam.  Music is predictable from one sample to the next, a splice is not:
    a seam cut at the wrong place scores well above 1, a true continuation
    below it."""
    fit = s[seam - 3000 : seam]
    rows = np.stack([fit[order - k - 1 : len(fit) - k - 1] for k in range(order)], 1)
    coef = np.linalg.lstsq(rows, fit[order:], rcond=None)[0]
    seg = s[seam - 2048 : seam + 2048]
    rows = np.stack([seg[order - k - 1 : len(seg) - k - 1] for k in range(order)], 1)
    err = np.abs(seg[order:] - rows @ coef)
    at = 2048 - order
    around = np.concatenate([err[: at - 2], err[at + 4 :]])
    return err[at : at + 4].max() / np.percentile(around, 99.5)


def main(data):
    failures = []

    def expect(ok, what):
        if not ok:
            failures.append(what)

    def present(name):
        if os.path.exists(os.path.join(data, name)):
            return True
        failures.append(name + ": missing")
        return False

    for name in EFFECTS + ["OK.mp3"]:
        if not present(name):
            continue
        x, rate = decode(os.path.join(data, name))
        secs = len(x) / rate
        print("%-30s %6.3f s  %d Hz  %d ch  peak %6.2f dBFS" % (name, secs, rate, x.shape[1], peak_db(x)))
        expect(rate == RATE, name + ": rate")
        expect(peak_db(x) < PEAK_LIMIT_DB, name + ": peak")
        expect(0.05 <= secs <= 1.3, name + ": length")
        if name.endswith(".wav"):
            expect(np.max(np.abs(x[: RATE // 1000])) > 0.001 and np.max(np.abs(x[: RATE // 100])) > 0.1,
                   name + ": silence before the attack")
            expect(np.max(np.abs(x[-8:])) < 0.01 and np.max(np.abs(x[:2])) < 0.05, name + ": click at an end")

    for name, loop_ms, bpm in TUNES:
        if not present(name):
            continue
        x, rate = decode(os.path.join(data, name))
        secs = len(x) / rate
        loop_start = 0 if loop_ms is None else loop_ms * RATE // 1000
        step, slope, surprise = seam_report(x, loop_start)
        print("%-30s %7.3f s (%d samples)  %d Hz  %d ch  peak %6.2f dBFS  loop start %d  "
              "seam: step %.2f, slope %.2f, surprise %.2f"
              % (name, secs, len(x), rate, x.shape[1], peak_db(x), loop_start, step, slope, surprise))
        expect(rate == RATE and x.shape[1] == 2, name + ": format")
        expect(60 <= secs <= 160, name + ": length")
        bar = RATE * 60 * 4 // bpm
        expect((len(x) - loop_start) % bar == 0, name + ": the loop body is not a whole number of bars")
        expect(peak_db(x) < PEAK_LIMIT_DB, name + ": peak")
        expect(step < 1 and slope < 1, name + ": jump at the loop seam")
        expect(surprise < 1, name + ": splice heard at the loop seam")
        if loop_start:
            # the first pass runs from the intro straight into the loop body
            around = x[loop_start - 4096 : loop_start + 4096]
            into = max(prediction_surprise(around[:, ch], 4096) for ch in range(x.shape[1]))
            # The intro hands over to the sound that ends the body, so the
            # samples just before the loop start repeat the file's last ones
            # (before encoding to within 0.1 %; Vorbis coding noise adds about
            # 6 to 13 % there, a file cut short scores over 1).
            tail = x[-32:]
            match = np.sqrt(np.mean((x[loop_start - 32 : loop_start] - tail) ** 2) / np.mean(tail**2))
            print("%-30s intro into body: surprise %.2f; end against the loop start's lead-in: %.3f"
                  % ("", into, match))
            expect(into < 1, name + ": splice heard where the intro meets the body")
            expect(match < 0.3, name + ": the file's end is not what leads into the loop start")

    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
