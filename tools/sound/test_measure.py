"""Checks of the sound measuring tool, and the mix targets on the committed sounds.

Run: /usr/bin/python3 -m unittest discover -s tools/sound -p "test_*.py"
"""

import copy
import os
import sys
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import measure  # noqa: E402
from check import seam_report  # noqa: E402

RATE = measure.RATE


def tone(freq, dbfs, seconds, channels=(1, 1)):
    t = np.arange(int(seconds * RATE)) / RATE
    s = 10 ** (dbfs / 20) * np.sin(2 * np.pi * freq * t)
    return np.stack([s * c for c in channels], axis=1)


class Loudness(unittest.TestCase):
    def test_k_weighting_filters_are_the_published_ones_at_48_khz(self):
        (b1, a1), (b2, a2) = measure.k_filters(48000)
        np.testing.assert_allclose(b1, [1.53512485958697, -2.69169618940638, 1.19839281085285], atol=1e-8)
        np.testing.assert_allclose(a1, [1.0, -1.69065929318241, 0.73248077421585], atol=1e-8)
        np.testing.assert_allclose(b2, [1.0, -2.0, 1.0], atol=1e-12)
        np.testing.assert_allclose(a2, [1.0, -1.99004745483398, 0.99007225036621], atol=1e-8)

    def test_integrated_loudness_of_tones_and_its_gates(self):
        quiet = tone(997, -40, 4)
        silence = np.zeros((4 * RATE, 2))
        # After 4 s of tone, three blocks straddle the end, 3/4, 1/2 and 1/4
        # full; they pass the gates, so the mean is that of 38.5 full blocks in 40.
        edge = -20 + 10 * np.log10(38.5 / 40)
        cases = [
            # a 997 Hz sine at 0 dBFS in one channel reads -3.01 LUFS
            ("one channel", tone(997, -20, 4, (1, 0)), -23.01),
            ("both channels", tone(997, -20, 4), -20.0),
            ("silence is gated out", np.concatenate([tone(997, -20, 4), silence]), edge),
            # ungated, the mean would be 3 dB down; the quiet half lies
            # over 10 LU under it and is gated out
            ("quiet blocks are gated out", np.concatenate([tone(997, -20, 4), quiet]), edge),
        ]
        for what, x, expected in cases:
            with self.subTest(what):
                self.assertAlmostEqual(measure.integrated_loudness(x), expected, delta=0.05)

    def test_loudest_window_finds_a_short_burst_anywhere(self):
        for start, burst, expected in [(0.3, 0.05, -13.01), (1.7, 0.2, -10.0)]:
            with self.subTest(start=start, burst=burst):
                x = np.zeros((2 * RATE + RATE // 2, 2))
                s = int(start * RATE)
                x[s : s + int(burst * RATE)] = tone(997, -10, burst)
                # a 50 ms burst fills half of the 100 ms window
                self.assertAlmostEqual(measure.loudest(x, 0.1), expected, delta=0.1)

    def test_attack_is_timed_in_its_band(self):
        # a low thump first, then a 3 kHz tone 20 ms later: the band's attack is the tone's
        x = np.zeros(RATE // 5)
        x[: RATE // 50] = np.sin(2 * np.pi * 80 * np.arange(RATE // 50) / RATE)
        n = len(x) - int(0.02 * RATE)
        x[-n:] += 0.5 * np.sin(2 * np.pi * 3000 * np.arange(n) / RATE)
        self.assertAlmostEqual(measure.attack_ms(x[:, None]), 20.0, delta=1.5)


class Sources(unittest.TestCase):
    def test_catalogue_gives_every_file_its_volume_and_loop_start(self):
        source = r"""
            constexpr int kLoopMs = 21333;
            Sound::Sound() {
                ok = load("data\\OK.mp3");
                boom = load("data\\boom.wav");
                setSoundVolume(64, boom);
                tune = load("data\\BGM(x).ogg");
                setSoundLoopStart(kLoopMs, tune);
            }"""
        self.assertEqual(measure.read_catalogue(source),
                         {"OK.mp3": (255, None), "boom.wav": (64, None), "BGM(x).ogg": (255, 21333)})

    def test_curve_is_the_compiled_function(self):
        head = "namespace x {\nfloat volumeGain(int volume) {\n    const int clamped = std::clamp(volume, 0, 255);\n"
        cases = [
            ("linear", "    return clamped / 255.0f;\n}\n}", {0: 0.0, 51: 0.2, 255: 1.0}),
            # integer division as C++ does it, not as Python would
            ("integer division", "    return static_cast<float>(clamped / 128);\n}\n}", {127: 0.0, 128: 1.0, 255: 1.0}),
            ("power", "    return static_cast<float>(std::pow(clamped / 255.0, 2.0));\n}\n}", {51: 0.04}),
        ]
        for what, body, expected in cases:
            with self.subTest(what):
                gains = measure.read_curve(head + body)
                self.assertEqual(len(gains), 256)
                for volume, gain in expected.items():
                    self.assertAlmostEqual(gains[volume], gain, places=6)

    def test_missing_sources_are_reported(self):
        with self.assertRaises(ValueError):
            measure.read_curve("float otherGain(int volume) { return 1; }")
        with self.assertRaises(ValueError):
            measure.read_catalogue("Sound::Sound() {}")


class Seams(unittest.TestCase):
    def test_a_loop_cut_in_the_wrong_place_is_heard(self):
        # Partials that repeat exactly every 2 s: the loop body is one period.
        rng = np.random.default_rng(3)
        period = 2 * RATE
        t = np.arange(period + RATE) / RATE
        s = sum(a * np.sin(2 * np.pi * f * t + p)
                for a, f, p in zip(rng.uniform(0.05, 0.2, 12), rng.integers(100, 2000, 12) / 2, rng.uniform(0, 6, 12)))
        x = np.stack([s, 0.8 * s], axis=1)
        for what, loop_start, heard in [("right", RATE // 2, False), ("50 samples off", RATE // 2 + 50, True)]:
            with self.subTest(what):
                step, slope, surprise = seam_report(x[: RATE // 2 + period], loop_start)
                self.assertEqual(max(step, slope, surprise) >= 1, heard, (step, slope, surprise))


class Targets(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rows = measure.measure()

    def test_the_sounds_meet_the_mix_targets(self):
        missed = measure.failures(self.rows)
        self.assertEqual(missed, [], "\n" + measure.table(self.rows))

    def test_every_sound_of_the_catalogue_is_measured(self):
        self.assertEqual(len(self.rows), 11)
        self.assertEqual(sum(r["tune"] for r in self.rows), 4)

    def test_each_target_catches_its_fault(self):
        def row(rows, stem):
            return next(r for r in rows if r["file"].startswith(stem))

        def set_to(stem, key, value):
            def change(rows):
                if isinstance(key, tuple):
                    row(rows, stem)[key[0]][key[1]] = value
                else:
                    row(rows, stem)[key] = value
            return change

        cases = [
            ("quiet shot", set_to("playerShoot", "loudness", -19.0), "playerShoot.wav: -19.0 LUFS in game, under"),
            ("loud tune", set_to("BGM(action_stage-rock)", "loudness", -14.0), "-14.0 LUFS in game, not -20"),
            ("loud jump", set_to("playerJump", "loudness", -14.5), "playerJump.wav (-14.5) is not clearly quieter"),
            ("quiet death", set_to("playerDied", "loudness", -15.0), "playerDied.wav (-15.0) is not clearly louder"),
            ("DC", set_to("BGM(action_stage-calm)", "dc_db", -22.0), "DC at -22.0 dBFS"),
            ("drop at the loop", set_to("BGM(menu", "seam_lu", -8.9), "falls 8.9 LU where it loops"),
            ("splice", set_to("BGM(menu", "surprise", 1.6), "the loop seam is heard"),
            ("quiet boss intro", set_to("BGM(boss", "opening_lu", -8.6), "opens 8.6 LU under the fight"),
            ("dull shot", set_to("playerShoot", ("bands", "presence"), -30.0), "in 2-6 kHz"),
            ("slow shot", set_to("playerShoot", "attack_ms", 20.0), "attack takes 20.0 ms"),
        ]
        for what, change, expected in cases:
            with self.subTest(what):
                rows = copy.deepcopy(self.rows)
                change(rows)
                missed = measure.failures(rows)
                self.assertTrue(any(expected in m for m in missed), missed)


if __name__ == "__main__":
    unittest.main()
