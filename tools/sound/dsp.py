"""Small signal helpers shared by the effect and tune generators (numpy only)."""

import numpy as np

RATE = 44100


def seconds(n):
    return np.arange(int(round(n * RATE))) / RATE


def phase_of(freq):
    """Running phase (radians) of an oscillator whose frequency varies per sample."""
    return 2 * np.pi * np.cumsum(freq) / RATE


def lowpass(x, cutoff):
    """Two-pole resonance-free low-pass (two cascaded one-poles); cutoff may vary per sample."""
    cutoff = np.broadcast_to(np.asarray(cutoff, dtype=float), x.shape)
    a = 1.0 - np.exp(-2 * np.pi * cutoff / RATE)
    y1 = np.empty_like(x)
    y2 = np.empty_like(x)
    s1 = s2 = 0.0
    for i in range(len(x)):
        s1 += a[i] * (x[i] - s1)
        s2 += a[i] * (s1 - s2)
        y1[i] = s1
        y2[i] = s2
    return y2


def bandpass(x, centre, q):
    """State-variable band-pass; centre may vary per sample."""
    centre = np.broadcast_to(np.asarray(centre, dtype=float), x.shape)
    f = 2 * np.sin(np.pi * np.minimum(centre, RATE / 6) / RATE)
    damp = 1.0 / q
    low = band = 0.0
    y = np.empty_like(x)
    for i in range(len(x)):
        low += f[i] * band
        high = x[i] - low - damp * band
        band += f[i] * high
        y[i] = band
    return y


def fade(x, fade_in, fade_out):
    """Short raised-cosine fades at both ends so the sound starts and stops without a click."""
    x = x.copy()
    n_in = int(fade_in * RATE)
    n_out = int(fade_out * RATE)
    if n_in:
        x[:n_in] *= 0.5 - 0.5 * np.cos(np.pi * np.arange(n_in) / n_in)
    if n_out:
        x[-n_out:] *= 0.5 + 0.5 * np.cos(np.pi * (np.arange(n_out) + 1) / n_out)
    return x


def to_int16(x):
    return np.clip(np.round(x * 32767), -32767, 32767).astype("<i2")


def write_wav(path, x):
    """16-bit PCM WAV; x is mono (n,) or stereo (n, 2) in -1..1."""
    import struct

    data = to_int16(x)
    channels = 1 if data.ndim == 1 else data.shape[1]
    raw = data.tobytes()
    header = b"RIFF" + struct.pack("<I", 36 + len(raw)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, RATE, RATE * channels * 2, channels * 2, 16)
    header += b"data" + struct.pack("<I", len(raw))
    with open(path, "wb") as f:
        f.write(header + raw)


def dc_block(x, cutoff=20.0):
    """Second-order Butterworth high-pass (causal), done in the frequency domain
    with the filter's exact response and padded so that its tail does not wrap
    round; x is (n,) or (n, channels).  Takes off any DC offset and the
    inaudible rumble under cutoff."""
    k = np.tan(np.pi * cutoff / RATE)
    q = np.sqrt(0.5)
    a0 = 1 + k / q + k * k
    b = np.array([1.0, -2.0, 1.0]) / a0
    a = [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    n = len(x) + 2 * RATE
    size = 1 << (n - 1).bit_length()
    z = np.exp(-2j * np.pi * np.fft.rfftfreq(size))
    h = (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)
    if x.ndim == 2:
        h = h[:, None]
    return np.fft.irfft(np.fft.rfft(x, size, axis=0) * h, size, axis=0)[: len(x)]
