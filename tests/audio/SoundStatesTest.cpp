// The sound states as the game sees them without a device: plays that end after
// their length, loops that continue from their loop start, the three-voice
// limit, stopping, and handles of files that cannot be read.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "audio/AudioFixtures.h"

namespace audiotest {
namespace {

using SoundStates = AudioTest;

// One second at 44100 Hz.
constexpr int64_t kSecond = 44100;

// Moves the sound states on as presentFrame does: 1000 / 60 ms per frame,
// rounded so that 60 frames are exactly one second.
void advanceFrames(int frames) {
    static int sixtieths = 0; // of a millisecond, past the last whole one
    for (int i = 0; i < frames; ++i) {
        sixtieths += 1000;
        audioAdvance(sixtieths / 60);
        sixtieths %= 60;
    }
}

TEST_F(SoundStates, PlayOnceEndsExactlyAfterItsLength) {
    const int sound = load("once.wav", pattern(kSecond));
    EXPECT_EQ(soundstate::lengthMilliseconds(sound), 1000);
    EXPECT_EQ(isSoundPlaying(sound), 0);
    EXPECT_EQ(soundstate::positionMilliseconds(sound), -1);

    playSound(sound, PLAY_ONCE, 1);
    EXPECT_EQ(isSoundPlaying(sound), 1);
    EXPECT_EQ(soundstate::positionMilliseconds(sound), 0);
    audioAdvance(999);
    EXPECT_EQ(isSoundPlaying(sound), 1);
    EXPECT_EQ(soundstate::positionMilliseconds(sound), 999);
    audioAdvance(1);
    EXPECT_EQ(isSoundPlaying(sound), 0);
    EXPECT_EQ(soundstate::positionMilliseconds(sound), -1);

    // In whole frames: still playing after 59, over after 60.
    playSound(sound, PLAY_ONCE, 1);
    advanceFrames(59);
    EXPECT_EQ(isSoundPlaying(sound), 1);
    advanceFrames(1);
    EXPECT_EQ(isSoundPlaying(sound), 0);
}

TEST_F(SoundStates, LoopContinuesFromItsLoopStart) {
    struct Case {
        int loopStart; // ms, -1 for none set
        int elapsed;   // ms after the start
        int position;  // ms expected
    };
    const Case cases[] = {
        {-1, 1100, 100},   // no loop start: from the top
        {0, 1100, 100},    //
        {250, 999, 999},   // not yet at the end
        {250, 1000, 250},  // exactly at the end
        {250, 1100, 350},  // length + 100 -> loop start + 100
        {250, 1900, 400},  // a second time round: 250 + (900 % 750)
        {5000, 1100, 100}, // a loop start past the end loops from the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop start " << c.loopStart << ", " << c.elapsed);
        const int sound = load("loop.wav", pattern(kSecond));
        if (c.loopStart >= 0) setSoundLoopStart(c.loopStart, sound);
        playSound(sound, PLAY_LOOP, 1);
        audioAdvance(c.elapsed);
        EXPECT_EQ(isSoundPlaying(sound), 1);
        EXPECT_EQ(soundstate::positionMilliseconds(sound), c.position);
        stopSound(sound);
    }
}

TEST_F(SoundStates, FourthPlayRestartsTheOldestVoice) {
    const int sound = load("three.wav", pattern(kSecond));
    // Plays at 0, 100 and 200 ms fill the three voices; the play at 300 ms
    // takes over the voice started at 0.
    for (int i = 0; i < 4; ++i) {
        playSound(sound, PLAY_ONCE, 1);
        EXPECT_EQ(soundstate::voices(sound), std::min(i + 1, 3));
        EXPECT_EQ(soundstate::positionMilliseconds(sound), 0);
        audioAdvance(100);
    }
    // At 1150 ms the voice from 100 ms has ended; those from 200 and 300 play.
    audioAdvance(750);
    EXPECT_EQ(soundstate::voices(sound), 2);
    EXPECT_EQ(soundstate::positionMilliseconds(sound), 850);
    audioAdvance(100); // 1250 ms: the voice from 200 ms has ended too
    EXPECT_EQ(soundstate::voices(sound), 1);
    audioAdvance(50);
    EXPECT_EQ(isSoundPlaying(sound), 0);
}

TEST_F(SoundStates, StopEndsEveryVoiceOfTheSoundOnly) {
    const int sound = load("stop.wav", pattern(kSecond));
    const int other = load("other.wav", pattern(kSecond));
    stopSound(sound); // not playing: nothing happens
    EXPECT_EQ(isSoundPlaying(sound), 0);

    playSound(sound, PLAY_LOOP, 1);
    playSound(sound, PLAY_ONCE, 1);
    playSound(other, PLAY_LOOP, 1);
    audioAdvance(300);
    stopSound(sound);
    EXPECT_EQ(isSoundPlaying(sound), 0);
    EXPECT_EQ(soundstate::voices(sound), 0);
    EXPECT_EQ(isSoundPlaying(other), 1);
    audioAdvance(2000);
    EXPECT_EQ(isSoundPlaying(sound), 0);
    stopSound(sound);

    // Not from the start: it goes on where it was stopped; from the start:
    // from the top.
    playSound(sound, PLAY_ONCE, 0);
    EXPECT_EQ(soundstate::positionMilliseconds(sound), 300);
    stopSound(sound);
    playSound(sound, PLAY_ONCE, 1);
    EXPECT_EQ(soundstate::positionMilliseconds(sound), 0);
    EXPECT_EQ(isSoundPlaying(sound), 1);
}

TEST_F(SoundStates, UnreadableFilesGiveSilentHandles) {
    const std::string garbage = dir.bytes("garbage.ogg", std::string(4000, 'x'));
    const std::string missing = "data\\no-such-sound.wav";
    for (const std::string& path : {missing, garbage}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStderr();
        const int sound = loadSound(path.c_str(), 3, -1);
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string name = path.substr(path.find_last_of("\\/") + 1);
        EXPECT_NE(said.find(name), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

        setSoundVolume(255, sound);
        setSoundLoopStart(100, sound);
        playSound(sound, PLAY_LOOP, 1);
        EXPECT_EQ(isSoundPlaying(sound), 0);
        audioAdvance(100);
        EXPECT_EQ(isSoundPlaying(sound), 0);
        EXPECT_EQ(soundstate::voices(sound), 0);
        EXPECT_EQ(soundstate::lengthMilliseconds(sound), 0);
        EXPECT_EQ(soundstate::positionMilliseconds(sound), -1);
        stopSound(sound);
        float out[64];
        audiomix::render(out, 32);
        for (float sample : out)
            EXPECT_EQ(sample, 0.0f);
    }
    // Handles that were never given out are ignored in the same way.
    for (int handle : {-1, 0, 1, 123456789}) {
        playSound(handle, PLAY_ONCE, 1);
        setSoundVolume(100, handle);
        setSoundLoopStart(10, handle);
        stopSound(handle);
        EXPECT_EQ(isSoundPlaying(handle), 0);
    }
}

// Sets SDL's audio driver for one scope.
class AudioDriver {
  public:
    explicit AudioDriver(const char* name) {
        const char* before = std::getenv("SDL_AUDIODRIVER");
        had_ = before != nullptr;
        if (had_) saved_ = before;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (had_) {
            setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

  private:
    bool had_ = false;
    std::string saved_;
};

// A window without any sound device: the game runs silently, and the sounds
// still start and end in real time.
TEST_F(SoundStates, WithoutDeviceSoundsKeepRealTime) {
    {
        AudioDriver none("no-such-driver");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(audioStartDevice());
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    }
    const int sound = load("real.wav", pattern(kSecond / 2));
    playSound(sound, PLAY_ONCE, 1);
    EXPECT_EQ(isSoundPlaying(sound), 1);
    audioAdvance(5000); // the fixed clock does not drive a window's sounds
    EXPECT_EQ(isSoundPlaying(sound), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(isSoundPlaying(sound), 0);
}

// With a device (SDL's silent "dummy" one, which asks for buffers in real time)
// the device's callback mixes and moves the voices while the game thread
// plays, stops and asks; a tune is decoded in the background meanwhile.
TEST_F(SoundStates, WithDeviceTheCallbackMovesTheVoices) {
    {
        AudioDriver dummy("dummy");
        if (!audioStartDevice()) GTEST_SKIP() << "no dummy audio driver";
    }
    const int tune = load("tune.wav", pattern(8 * kSecond));
    const int effect = load("effect.wav", pattern(kSecond / 10));
    setSoundLoopStart(1000, tune);
    playSound(tune, PLAY_LOOP, 1);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int position = 0;
    while (position < 200 && std::chrono::steady_clock::now() < giveUp) {
        for (int i = 0; i < 4; ++i)
            playSound(effect, PLAY_ONCE, 1);
        EXPECT_LE(soundstate::voices(effect), 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        position = soundstate::positionMilliseconds(tune);
    }
    EXPECT_GE(position, 200);
    audioAdvance(5000); // the device, not the fixed clock, moves the voices
    EXPECT_LT(soundstate::positionMilliseconds(tune), position + 2000);
    EXPECT_EQ(isSoundPlaying(tune), 1);
    stopSound(tune);
    EXPECT_EQ(isSoundPlaying(tune), 0);
    // Once-played effects end on their own.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(isSoundPlaying(effect), 0);
}

// What the device is handed, written to a file by SDL's "disk" driver (as
// fast as it can): a looping tune streamed from its file comes out as the
// file, across its loop seam, with at most silent waits for the decoder.
TEST_F(SoundStates, ATuneReachesTheDeviceAsItsFile) {
    const std::string heardPath = dir.bytes("heard.raw", "");
    {
        AudioDriver disk("disk");
        setenv("SDL_DISKAUDIOFILE", heardPath.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        testing::internal::CaptureStderr(); // the driver announces itself
        const bool opened = audioStartDevice();
        testing::internal::GetCapturedStderr();
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
        if (!opened) GTEST_SKIP() << "no disk audio driver";
    }
    const Pcm pcm = pattern(5 * kSecond);
    const int tune = load("tune.wav", pcm);
    setSoundLoopStart(3000, tune);
    playSound(tune, PLAY_LOOP, 1);
    // Until the file holds the tune twice over, as stereo floats. The frames
    // are read as the driver writes them, leaving out the silence it was
    // handed while the decoder was behind (a busy machine makes more of it).
    const int64_t wanted = 2 * pcm.frames();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<float> heard;
    FILE* in = nullptr;
    while (std::chrono::steady_clock::now() < giveUp &&
           static_cast<int64_t>(heard.size() / 2) < wanted) {
        if (in == nullptr) in = std::fopen(heardPath.c_str(), "rb");
        if (in != nullptr) {
            // The driver may write faster than this reads: stop at what is wanted.
            while (static_cast<int64_t>(heard.size() / 2) < wanted) {
                const long at = std::ftell(in);
                float frame[2];
                if (std::fread(frame, 1, sizeof frame, in) != sizeof frame) {
                    // A frame not yet written whole is read again next time.
                    std::clearerr(in);
                    std::fseek(in, at, SEEK_SET);
                    break;
                }
                if (frame[0] != 0.0f || frame[1] != 0.0f)
                    heard.insert(heard.end(), frame, frame + 2);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    audioShutdown();
    if (in != nullptr) std::fclose(in);

    ASSERT_GE(static_cast<int64_t>(heard.size() / 2), wanted);
    const int64_t loopStart = 3 * kSecond;
    for (int64_t i = 0; i < wanted; ++i) {
        const int64_t at =
            i < pcm.frames() ? i : loopStart + (i - pcm.frames()) % (pcm.frames() - loopStart);
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(heard[2 * i + c], full(pcm.at(at, c))) << "frame " << i;
    }
}

} // namespace
} // namespace audiotest
