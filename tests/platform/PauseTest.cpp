// The pause on the headless back end: while paused the game's clock stands
// still and every sound holds its place, whatever time passes outside.
#include <string>

#include "Fixture.h"
#include "platform/Internal.h"

namespace {

// A WAV file of one second of a quiet square wave, 44100 Hz, 16-bit mono.
std::string oneSecondTone() {
    const uint32_t samples = 44100;
    std::string bytes;
    auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    bytes += "RIFF";
    put(36 + samples * 2, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(44100, 4);
    put(44100 * 2, 4);
    put(2, 2);
    put(16, 2);
    bytes += "data";
    put(samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i)
        put((i / 50) % 2 ? 2000 : static_cast<uint16_t>(-2000), 2);
    return bytes;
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

} // namespace
