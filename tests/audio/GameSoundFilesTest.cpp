// The game's own sound files in data/: each decodes whole, the tunes last a
// minute or two, and every tune's loop seam joins without a jump.
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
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
        EXPECT_LE(seconds, 120.0);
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

// A looping tune continues at its loop start after its last sample; the step
// across that seam must look like any step of the music around it, not like a
// click.
using GameTune = GameSoundFile;

TEST_P(GameTune, LoopSeamJoinsWithoutAJump) {
    const GameSound& sound = GetParam();
    const Decoded decoded = decodeWhole(path);
    ASSERT_GT(decoded.frames(), decoded.rate);
    const int64_t last = decoded.frames() - 1;
    const int64_t loopStart = static_cast<int64_t>(sound.loopStartMs) * decoded.rate / 1000;
    ASSERT_LT(loopStart + 4096, last);
    for (int channel = 0; channel < decoded.channels; ++channel) {
        SCOPED_TRACE(channel);
        float largestStep = 0.0f;
        for (int64_t i = 0; i < 2048; ++i) {
            largestStep = std::max(largestStep, std::fabs(decoded.at(last - i, channel) -
                                                          decoded.at(last - i - 1, channel)));
            largestStep = std::max(largestStep, std::fabs(decoded.at(loopStart + i + 1, channel) -
                                                          decoded.at(loopStart + i, channel)));
        }
        const float seam = std::fabs(decoded.at(loopStart, channel) - decoded.at(last, channel));
        EXPECT_LE(seam, 1.5f * largestStep + 0.002f)
            << "last sample " << decoded.at(last, channel) << ", loop start sample "
            << decoded.at(loopStart, channel) << ", largest step nearby " << largestStep;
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
