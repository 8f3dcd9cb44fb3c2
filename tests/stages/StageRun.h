// Runs real segments of the game headless, as the scene dispatcher does, with a
// hook after every shown frame. Map files can be swapped for fixture grids, and
// the three stage tunes for long quiet clips, so that a test sees exactly when
// a tune starts, goes on or stops, whatever the game's own tune files hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/SoundState.h"
#include "player/Player.h"
#include "support/TestWorld.h"
#include "support/Wav.h"

namespace stagerun {

// A 30-second silent WAV file, written once per test program and removed when
// the program ends.
inline const std::string& quietTunePath() {
    struct QuietTune {
        std::string path = "/tmp/duskmarrow-quiet-tune-" + std::to_string(getpid()) + ".wav";
        QuietTune() {
            std::ofstream(path, std::ios::binary)
                << wav::monoPcm16(8000, std::vector<int16_t>(30 * 8000, 0));
        }
        ~QuietTune() { std::remove(path.c_str()); }
    };
    static const QuietTune tune;
    return tune.path;
}

// A map file of nothing but one digit, long enough for every segment's grid:
// whatever its size, every cell reads as that code.
inline int uniformMapHandle(char code) {
    return testworld::rawFileHandle(std::string(8000, code));
}

// A grid of empty cells with a floor of code 1 along one row.
inline std::vector<std::string> floorAt(int columns, int rows, int floorRow) {
    std::vector<std::string> lines(rows, std::string(columns, '0'));
    lines.at(floorRow) = std::string(columns, '1');
    return lines;
}

class StageRun : public ::testing::Test {
  protected:
    static constexpr int kMaxFrames = 2000;

    void SetUp() override {
        testworld::startServices();
        headless::enable();
        headless::setFrameHook({});
        Sound& sound = *obj.services.sound;
        gameTunes[0] = sound.bgmActionRock;
        gameTunes[1] = sound.bgmActionCalm;
        gameTunes[2] = sound.bgmBossRock;
        static const int quiet[3] = {
            loadSound(quietTunePath().c_str(), 3, -1),
            loadSound(quietTunePath().c_str(), 3, -1),
            loadSound(quietTunePath().c_str(), 3, -1),
        };
        sound.bgmActionRock = quiet[0];
        sound.bgmActionCalm = quiet[1];
        sound.bgmBossRock = quiet[2];
        for (int tune : quiet)
            stopSound(tune);
        stopSound(sound.playerDied);
        File& file = *obj.services.file;
        std::copy(std::begin(file.mapHandles), std::end(file.mapHandles), gameMaps);
        Main& game = *obj.services.main;
        game.scene = SCENE_TITLE;
        game.lives = 3;
        game.life = 3;
    }
    void TearDown() override {
        headless::setFrameHook({});
        headless::releaseAllKeys();
        Sound& sound = *obj.services.sound;
        sound.bgmActionRock = gameTunes[0];
        sound.bgmActionCalm = gameTunes[1];
        sound.bgmBossRock = gameTunes[2];
        File& file = *obj.services.file;
        std::copy(std::begin(gameMaps), std::end(gameMaps), file.mapHandles);
        EXPECT_TRUE(obj.objectRegistry.empty());
        EXPECT_TRUE(obj.enemyRegistry.empty());
        EXPECT_TRUE(obj.shotRegistry.empty());
        EXPECT_EQ(obj.currentStage, nullptr);
    }

    // Runs one scene as the dispatcher does (with the scene code already in
    // Main's scene); hook receives the frame number within this run, from 1.
    // Returns the number of frames shown.
    int run(int code, const std::function<void(int frame)>& hook = {}) {
        obj.services.main->scene = code;
        headless::releaseAllKeys();
        const int start = headless::presentedFrames();
        headless::setFrameHook([&hook, start](int presented) {
            const int frame = presented - start;
            if (hook) hook(frame);
            // A segment that should have ended long ago fails the test
            // instead of running forever.
            if (frame == kMaxFrames) {
                ADD_FAILURE() << "the segment was still running after " << kMaxFrames << " frames";
                headless::closeWindow();
            }
        });
        Main::runScene(code);
        headless::setFrameHook({});
        const int frames = headless::presentedFrames() - start;
        headless::enable(); // clears a closed window for the next run
        return frames;
    }

    void useMap(int index, const std::vector<std::string>& rows) {
        obj.services.file->mapHandles[index] = testworld::mapFileHandle(rows);
    }
    void useMapEverywhere(int handle) {
        for (int& entry : obj.services.file->mapHandles)
            entry = handle;
    }

    bool playing(int Sound::*tune) const { return isSoundPlaying(obj.services.sound->*tune) != 0; }
    int position(int Sound::*tune) const {
        return soundstate::positionMilliseconds(obj.services.sound->*tune);
    }
    void startAllTunes() {
        const Sound& sound = *obj.services.sound;
        for (int tune : {sound.bgmActionRock, sound.bgmActionCalm, sound.bgmBossRock}) {
            playSound(tune, PLAY_LOOP, 1);
        }
    }

    Main& game() const { return *obj.services.main; }
    Stage& stage() const { return *obj.currentStage; }
    Player& player() const { return *obj.currentPlayer; }

  private:
    int gameTunes[3] = {};
    int gameMaps[kMapFileCount] = {};
};

} // namespace stagerun
