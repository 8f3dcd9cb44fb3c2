// The game's own sound files in data/: each decodes whole, the tunes last a
// minute to two and a half, and every tune's loop seam joins without a jump.
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <sys/stat.h>

#include "audio/AudioFixtures.h"

namespace audiotest {
namespace {

struct GameSound {
    const char* path;
    bool tune;
    int loopStartMs; // where a tune continues after its end
};

const GameSound kEffects[] = {
    {"data\\OK.mp3", false, 0},          {"data\\explode.wav", false, 0},
    {"data\\playerJump.wav", false, 0},  {"data\\playerLand.wav", false, 0},
    {"data\\playerShoot.wav", false, 0}, {"data\\playerDamaged.wav", false, 0},
    {"data\\playerDied.wav", false, 0},
};

const GameSound kTunes[] = {
    {"data\\BGM(menu-aggressive).ogg", true, 0},
    {"data\\BGM(action_stage-rock).ogg", true, 0},
    {"data\\BGM(action_stage-calm).ogg", true, 21333},
    {"data\\BGM(boss_stage-rock).ogg", true, 21333},
};

void PrintTo(const GameSound& sound, std::ostream* out) {
    *out << sound.path;
}

std::string hostPath(const char* path) {
    std::string host = path;
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

struct Decoded {
    int rate = 0;
    int channels = 0;
    int64_t headerFrames = 0;
    std::vector<float> samples;
    int64_t frames() const { return static_cast<int64_t>(samples.size()) / channels; }
    float at(int64_t frame, int channel) const { return samples[frame * channels + channel]; }
};

Decoded decodeWhole(const std::string& path) {
    Decoded decoded;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return decoded;
    decoded.rate = info.samplerate;
    decoded.channels = info.channels;
    decoded.headerFrames = info.frames;
    std::vector<float> chunk(4096 * static_cast<size_t>(info.channels));
    sf_count_t got;
    while ((got = sf_readf_float(file, chunk.data(), 4096)) > 0) {
        decoded.samples.insert(decoded.samples.end(), chunk.begin(),
                               chunk.begin() + got * info.channels);
    }
    sf_close(file);
    return decoded;
}

class GameSoundFile : public AudioTest, public testing::WithParamInterface<GameSound> {
  protected:
    // The file's host path; the test is skipped while the file is not made yet.
    void SetUp() override {
        AudioTest::SetUp();
        path = hostPath(GetParam().path);
        if (!exists(path)) GTEST_SKIP() << path << " is not made yet";
    }
    std::string path;
};

TEST_P(GameSoundFile, DecodesWholeWithItsLength) {
    const GameSound& sound = GetParam();
    const Decoded decoded = decodeWhole(path);
    ASSERT_GT(decoded.channels, 0) << "not readable";
    EXPECT_LE(decoded.channels, 2);
    ASSERT_GT(decoded.frames(), 0);
    // A header that promises more than the file holds would end a tune early
    // in silence.
    EXPECT_LE(decoded.headerFrames, decoded.frames() + decoded.rate / 100);
    const double seconds = static_cast<double>(decoded.frames()) / decoded.rate;
    if (sound.tune) {
        EXPECT_GE(seconds, 60.0);
        EXPECT_LE(seconds, 160.0);
    } else {
        EXPECT_LT(seconds, 4.0);
    }
    float peak = 0.0f;
    for (float sample : decoded.samples)
        peak = std::max(peak, std::fabs(sample));
    EXPECT_LT(peak, 1.0f) << "clipped";

    // The game's loader sees the same length.
    const int handle = loadSound(sound.path, 3, -1);
    EXPECT_NEAR(soundstate::lengthMilliseconds(handle), seconds * 1000.0, 15.0);
}

// How far each sample lies from what the `order` samples before it predict,
// with one linear predictor fitted to the whole stretch (autocorrelation and
// Levinson-Durbin). Music is predictable from sample to sample; a click, a cut
// or a jump to the wrong place is not.
std::vector<double> predictionErrors(const std::vector<double>& y, int order) {
    std::vector<double> r(order + 1, 0.0);
    for (int lag = 0; lag <= order; ++lag) {
        for (size_t n = lag; n < y.size(); ++n)
            r[lag] += y[n] * y[n - lag];
    }
    r[0] = r[0] * (1.0 + 1e-9) + 1e-12; // keeps silence solvable
    std::vector<double> a(order + 1, 0.0);
    a[0] = 1.0;
    double error = r[0];
    for (int i = 1; i <= order; ++i) {
        double acc = r[i];
        for (int j = 1; j < i; ++j)
            acc += a[j] * r[i - j];
        const double k = -acc / error;
        const std::vector<double> before = a;
        for (int j = 1; j < i; ++j)
            a[j] = before[j] + k * before[i - j];
        a[i] = k;
        error *= 1.0 - k * k;
    }
    std::vector<double> errors(y.size(), 0.0);
    for (size_t n = order; n < y.size(); ++n) {
        double acc = y[n];
        for (int j = 1; j <= order; ++j)
            acc += a[j] * y[n - j];
        errors[n] = acc;
    }
    return errors;
}

struct Join {
    double atSeam;    // largest prediction error just after the seam
    double elsewhere; // root mean square of the errors around it
};

// The `side` frames up to `lastBefore` followed by the `side` frames from
// `firstAfter`, as the listener hears them when playback jumps.
Join join(const Decoded& decoded, int channel, int64_t lastBefore, int64_t firstAfter) {
    constexpr int kSide = 4096;
    constexpr int kOrder = 32;
    std::vector<double> y;
    for (int64_t i = lastBefore - kSide + 1; i <= lastBefore; ++i)
        y.push_back(decoded.at(i, channel));
    for (int64_t i = firstAfter; i < firstAfter + kSide; ++i)
        y.push_back(decoded.at(i, channel));
    const std::vector<double> errors = predictionErrors(y, kOrder);
    Join result{0.0, 0.0};
    double squares = 0.0;
    int count = 0;
    for (int n = kOrder; n < 2 * kSide; ++n) {
        // The first kOrder predictions after the seam reach back across it.
        if (n >= kSide && n < kSide + kOrder) {
            result.atSeam = std::max(result.atSeam, std::fabs(errors[n]));
        } else {
            squares += errors[n] * errors[n];
            ++count;
        }
    }
    result.elsewhere = std::sqrt(squares / count);
    return result;
}

// A looping tune continues at its loop start after its last sample. Across
// that seam the music must stay as predictable as it is around it: a gap, a
// click or a loop start a few samples off shows as a spike of prediction
// error several times the usual (good seams of our tunes measure 1 to 2 times
// it; seams a millisecond off mostly 5 to 13, and a jump from a tune's end to
// a start it was not written for 10 to 35). A loop start that is itself a
// sharp attack is allowed the spike that the tune has there when it first
// plays through it.
using GameTune = GameSoundFile;

TEST_P(GameTune, LoopSeamJoinsWithoutAJump) {
    const GameSound& sound = GetParam();
    const Decoded decoded = decodeWhole(path);
    const int64_t last = decoded.frames() - 1;
    const int64_t loopStart = static_cast<int64_t>(sound.loopStartMs) * decoded.rate / 1000;
    ASSERT_GT(last, loopStart + 3 * 4096);
    for (int channel = 0; channel < decoded.channels; ++channel) {
        SCOPED_TRACE(channel);
        const Join seam = join(decoded, channel, last, loopStart);
        double allowed = 4.0 * seam.elsewhere;
        if (loopStart > 4096) {
            const Join firstTime = join(decoded, channel, loopStart - 1, loopStart);
            allowed = std::max(allowed, 1.5 * firstTime.atSeam);
        }
        EXPECT_LE(seam.atSeam, allowed)
            << "last sample " << decoded.at(last, channel) << ", loop start sample "
            << decoded.at(loopStart, channel) << ", usual prediction error " << seam.elsewhere;
    }
}

std::string testName(const testing::TestParamInfo<GameSound>& info) {
    std::string name;
    for (const char* c = info.param.path + 5; *c != '\0' && *c != '.'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Effects, GameSoundFile, testing::ValuesIn(kEffects), testName);
INSTANTIATE_TEST_SUITE_P(Tunes, GameSoundFile, testing::ValuesIn(kTunes), testName);
INSTANTIATE_TEST_SUITE_P(Tunes, GameTune, testing::ValuesIn(kTunes), testName);

} // namespace
} // namespace audiotest
