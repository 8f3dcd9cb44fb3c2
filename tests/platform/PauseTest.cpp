// The pause on the headless back end: while paused the game's clock stands
// still and every sound holds its place, whatever time passes outside.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Fixture.h"
#include "platform/AudioMixer.h"
#include "platform/Internal.h"
#include "platform/Settings.h"
#include "platform/SoundState.h"
#include "support/Wav.h"

namespace {

// A WAV file of one second of a quiet square wave, 44100 Hz, 16-bit mono.
std::string oneSecondTone() {
    std::vector<int16_t> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / 50) % 2 ? 2000 : -2000;
    return wav::monoPcm16(44100, samples);
}

TEST(Pause, TenSecondsPausedMoveNeitherTheClockNorTheSounds) {
    headless::enable();
    fixture::writeText(fixture::folder() + "/data/tone.wav", oneSecondTone());
    const int tone = loadSound("data\\tone.wav", 1, 0);
    playSound(tone, PLAY_ONCE, 1);
    for (int i = 0; i < 30; ++i)
        presentFrame();
    const int before = nowMilliseconds();

    platform::setPaused(true);
    headless::advanceClock(10000);
    EXPECT_EQ(nowMilliseconds(), before);
    platform::setPaused(false);
    EXPECT_EQ(nowMilliseconds(), before);

    // Half the tone was left at the pause, and half is still to come.
    ASSERT_TRUE(isSoundPlaying(tone));
    int frames = 0;
    while (isSoundPlaying(tone) && frames < 120) {
        presentFrame();
        ++frames;
    }
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_EQ(nowMilliseconds() - before, frames * 1000 / 60);
    headless::enable();
}

// The loudest sample of the next `frames` frames the mixer gives the device.
float loudest(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    audiomix::render(out.data(), frames);
    float top = 0;
    for (const float v : out)
        top = std::max(top, std::fabs(v));
    return top;
}

// The menu's pause as the audio device lives it: the device goes on asking
// for sound for ten seconds, gets silence but for the menu's preview at the
// effects bus's level, and the game's sound goes on exactly where it stopped.
TEST(Pause, TenSecondsInTheMenuHoldTheSoundWhileAPreviewPlays) {
    headless::enable();
    fixture::writeText(fixture::folder() + "/data/chime.wav", oneSecondTone());
    const int tone = loadSound("data\\chime.wav", 1, 0);
    playSound(tone, PLAY_ONCE, 1);
    const float full = loudest(44100 / 2);
    ASSERT_GT(full, 0.05f);
    const int at = soundstate::positionMilliseconds(tone);
    const int clock = nowMilliseconds();

    platform::setPaused(true);
    headless::advanceClock(10000);
    EXPECT_EQ(loudest(10 * 44100), 0.0f) << "the held game was heard";
    EXPECT_EQ(soundstate::positionMilliseconds(tone), at);
    // The effects three steps down: the preview plays 9 dB down.
    setSoundBuses(1.0f, Settings::stepGain(7));
    previewSound("chime.wav", false);
    EXPECT_NEAR(20 * std::log10(loudest(44100 / 4) / full), -9.0, 0.1);
    EXPECT_EQ(soundstate::positionMilliseconds(tone), at);
    setSoundBuses(1.0f, 1.0f);
    platform::setPaused(false);

    EXPECT_EQ(nowMilliseconds(), clock);
    // The rest of the tone, and no more.
    EXPECT_EQ(loudest(44100 / 2), full);
    EXPECT_EQ(isSoundPlaying(tone), 0);
    EXPECT_EQ(loudest(100), 0.0f);
    headless::enable();
}

} // namespace
