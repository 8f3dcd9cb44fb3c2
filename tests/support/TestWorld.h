// A small world for tests: the headless platform, the five services (the game
// state without its scene loop), a stage that is not running its frame loop,
// and a map built from a few lines of text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Main.h"
#include "app/Obj.h"
#include "assets/Graphic.h"
#include "assets/Input.h"
#include "assets/Sound.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "stages/Stage.h"
#include "tools/harness/HeadlessGame.h"
#include "world/File.h"
#include "world/Map.h"

namespace testworld {

// Starts the headless platform and the services once per test program.
inline void startServices() {
    HeadlessGame::start();
}

// Writes the bytes to a fresh file and returns an open read handle to it.
inline int rawFileHandle(const std::string& bytes) {
    char path[] = "/tmp/duskmarrow-map-XXXXXX";
    int fd = mkstemp(path);
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    close(fd);
    int handle = openFileForRead(path, 0);
    unlink(path); // the open handle keeps the contents readable
    return handle;
}

// Writes the rows (digits, one string per row) as a map file with CR LF line
// ends and returns an open handle to it.
inline int mapFileHandle(const std::vector<std::string>& rows) {
    std::string bytes;
    for (const std::string& row : rows)
        bytes += row + "\r\n";
    return rawFileHandle(bytes);
}

// A running stage without its frame loop: the test calls the stage's own
// walks (updateWalk, drawWalk, cleanUp) itself.
class TestStage : public Stage {};

// Fixture: services, a fresh stage per test, and every world object deleted at
// the end of each test. Keys are cleared before each test.
class World : public ::testing::Test {
  protected:
    void SetUp() override {
        startServices();
        stage = new TestStage();
        Input& input = *obj.services.input;
        std::fill(std::begin(input.keys), std::end(input.keys), 0);
        std::fill(std::begin(input.prevKeys), std::end(input.prevKeys), 0);
        Main& game = *obj.services.main;
        game.scene = SCENE_TITLE;
        game.lives = 3;
        game.life = 3;
    }
    void TearDown() override {
        stage->cleanUp();
        delete stage;
        EXPECT_TRUE(obj.objectRegistry.empty());
        EXPECT_TRUE(obj.enemyRegistry.empty());
        EXPECT_TRUE(obj.shotRegistry.empty());
    }

    // Builds the current map from rows of digits.
    Map* buildMap(const std::vector<std::string>& rows) {
        return new Map(mapFileHandle(rows), static_cast<int>(rows.at(0).size()),
                       static_cast<int>(rows.size()));
    }
    // Holds or releases a key for the next update (the previous state is kept
    // as it was, so a key set now counts as just pressed).
    void press(int code) {
        Input& input = *obj.services.input;
        std::copy(std::begin(input.keys), std::end(input.keys), std::begin(input.prevKeys));
        input.keys[code] = 1;
    }
    // Moves the key state on by one frame with the given keys held.
    void holdKeys(std::initializer_list<int> codes) {
        Input& input = *obj.services.input;
        std::copy(std::begin(input.keys), std::end(input.keys), std::begin(input.prevKeys));
        std::fill(std::begin(input.keys), std::end(input.keys), 0);
        for (int code : codes)
            input.keys[code] = 1;
    }

    TestStage* stage = nullptr;
};

} // namespace testworld
