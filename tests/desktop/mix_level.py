"""The level of a tune in a recording of the game's mix.

    mix_level.py REFERENCE RECORDING START:LENGTH [START:LENGTH ...]

Both files are raw 32-bit float stereo at 44100 Hz: REFERENCE the tune as the
mixer plays it at full volume from its start, RECORDING what SDL's disk audio
driver wrote while the game ran. For each stretch of the recording (seconds
from its start) the stretch is found in the tune by cross-correlation, and one
line is printed:

    LEVEL_DB REST_DB OFFSET_S

LEVEL_DB is the tune's gain in the stretch against the reference, in dB;
REST_DB how loud what is not the tune is, against the stretch (an effect
heard over the tune raises it); OFFSET_S where in the tune the stretch lies.
A silent stretch prints "silent".
"""
import sys

import numpy as np

RATE = 44100


def mono(path):
    data = np.fromfile(path, dtype=np.float32)
    data = data[: len(data) // 2 * 2].reshape(-1, 2)
    return data.mean(axis=1).astype(np.float64)


# The search for where a stretch lies is first made on both signals averaged
# over blocks of this many samples (an eighth of the work for each of the
# transforms, which dominate the time), then refined at the full rate.
COARSE = 8


def blocks(signal, size):
    """The signal averaged over blocks of `size` samples."""
    whole = len(signal) // size * size
    return signal[:whole].reshape(-1, size).mean(axis=1)


def scores(chunk, reference):
    """For each place of the chunk in the reference, how alike they are
    (cross-correlation normalised by the reference's energy under the chunk,
    so that a loud passage does not win over the matching one)."""
    n = len(reference) + len(chunk)
    size = 1 << (n - 1).bit_length()
    spectrum = np.fft.rfft(reference, size) * np.conj(np.fft.rfft(chunk, size))
    correlation = np.fft.irfft(spectrum, size)[: len(reference) - len(chunk) + 1]
    energy = np.cumsum(np.concatenate(([0.0], reference**2)))
    window = energy[len(chunk) :] - energy[: -len(chunk)]
    return correlation / np.sqrt(np.maximum(window, 1e-12))


def locate(chunk, reference):
    """Where in the reference the chunk matches best."""
    coarse = int(np.argmax(scores(blocks(chunk, COARSE), blocks(reference, COARSE)))) * COARSE
    best, where = -np.inf, coarse
    last = len(reference) - len(chunk)
    for at in range(max(coarse - 2 * COARSE, 0), min(coarse + 2 * COARSE, last) + 1):
        source = reference[at : at + len(chunk)]
        score = np.dot(chunk, source) / np.sqrt(max(np.dot(source, source), 1e-12))
        if score > best:
            best, where = score, at
    return where


def main(argv):
    reference = mono(argv[1])
    recording = mono(argv[2])
    for stretch in argv[3:]:
        start, length = (float(v) for v in stretch.split(":"))
        a = int(start * RATE)
        chunk = recording[a : a + int(length * RATE)]
        if len(chunk) == 0 or np.sqrt(np.mean(chunk**2)) < 1e-6:
            print("silent")
            continue
        at = locate(chunk, reference)
        source = reference[at : at + len(chunk)]
        gain = np.dot(chunk, source) / np.dot(source, source)
        rest = chunk - gain * source
        rest_db = 10 * np.log10(max(np.sum(rest**2), 1e-20) / np.sum(chunk**2))
        print("%.2f %.2f %.3f" % (20 * np.log10(max(gain, 1e-10)), rest_db, at / RATE))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
