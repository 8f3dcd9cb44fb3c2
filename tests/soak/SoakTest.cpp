// The whole game soaked from every stage scene: random keys from a fixed seed for
// thousands of frames, the registries checked after every frame, and the window
// closed at a random frame. A long soak is one command: tools/soak/run.sh.
//
// DUSKMARROW_SOAK_FRAMES (frames per scene, 4000 by default) and
// DUSKMARROW_SOAK_SEED (1 by default) choose the length and the keys.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>

#include "app/Game.h"
#include "app/Main.h"
#include "app/Obj.h"
#include "assets/Input.h"
#include "platform/headless/Headless.h"
#include "player/Player.h"
#include "player/PlayerShot.h"
#include "stages/Stage.h"
#include "world/Enemy.h"
#include "world/Map.h"

namespace {

long setting(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

std::string className(const All* object) {
    // Reading the dynamic type touches the object, so a freed one in a registry
    // is reported by AddressSanitizer right here.
    const char* mangled = typeid(*object).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 ? name.get() : mangled;
}

bool finite(double a, double b) {
    return std::isfinite(a) && std::isfinite(b);
}

// What is wrong with the world after a frame, or "". Outside a stage (the title,
// the wipe, the ending) no world object may be alive. Inside one the object
// registry holds exactly one map (the current one), one player (the current
// one), the player's shots and the enemies, and the enemy and shot registries
// hold exactly those.
std::string worldFault(int startLife) {
    const ObjectRegistry& objects = obj.objectRegistry;
    if (obj.currentStage == nullptr) {
        if (objects.empty() && obj.enemyRegistry.empty() && obj.shotRegistry.empty()) return "";
        return std::to_string(objects.size()) + " objects, " +
               std::to_string(obj.enemyRegistry.size()) + " enemies and " +
               std::to_string(obj.shotRegistry.size()) + " shots outlived their stage";
    }
    size_t maps = 0, players = 0, shots = 0, enemies = 0;
    for (All* object : objects) {
        const std::string name = className(object);
        if (Map* map = dynamic_cast<Map*>(object)) {
            ++maps;
            if (map != obj.currentMap) return "a map that is not the current map";
        } else if (Player* player = dynamic_cast<Player*>(object)) {
            ++players;
            if (player != obj.currentPlayer) return "a player that is not the current player";
            if (!finite(player->x, player->y)) return "the player left the number line";
        } else if (PlayerShot* shot = dynamic_cast<PlayerShot*>(object)) {
            ++shots;
            if (obj.shotRegistry.count(shot) == 0) return "a shot missing from the shot registry";
        } else if (Enemy* enemy = dynamic_cast<Enemy*>(object)) {
            ++enemies;
            if (obj.enemyRegistry.count(enemy) == 0)
                return name + " missing from the enemy registry";
            if (!finite(enemy->x, enemy->y) || !finite(enemy->w, enemy->h))
                return name + " has a box that is not a number";
        } else {
            return "an object of no known kind: " + name;
        }
    }
    for (Enemy* enemy : obj.enemyRegistry) {
        All* object = dynamic_cast<All*>(enemy);
        if (object == nullptr || objects.count(object) == 0)
            return "an enemy registry entry that is not a live object";
    }
    for (PlayerShot* shot : obj.shotRegistry) {
        if (objects.count(shot) == 0) return "a shot registry entry that is not a live object";
    }
    if (maps != 1 || players != 1)
        return std::to_string(maps) + " maps and " + std::to_string(players) + " players";
    if (enemies != obj.enemyRegistry.size() || shots != obj.shotRegistry.size())
        return "registry sizes disagree";
    const Main& game = *obj.services.main;
    if (game.life < 0 || game.life > startLife || game.lives < 0)
        return "life " + std::to_string(game.life) + " with " + std::to_string(game.lives) +
               " lives";
    return "";
}

// Keys as a restless player presses them: a mood every few frames (run left,
// run right or stand; jump or not; shoot or not; push Down or not), taps and
// holds of Z and X within it.
class RandomKeys {
  public:
    explicit RandomKeys(uint32_t seed) : rng(seed) {}

    void step(int frame) {
        if (frame >= moodEnds) {
            const int way = chance(100);
            left = way < 25;
            right = way >= 25 && way < 75;
            jumpy = chance(2) == 0;
            shooty = chance(10) < 7;
            down = chance(10) == 0;
            moodEnds = frame + 8 + chance(50);
        }
        if (jumpy && chance(6) == 0) z = !z;
        if (shooty && chance(3) == 0) x = !x;
        headless::setKey(KEY_LEFT, left);
        headless::setKey(KEY_RIGHT, right);
        headless::setKey(KEY_DOWN, down);
        headless::setKey(KEY_Z, jumpy && z);
        headless::setKey(KEY_X, shooty && x);
    }
    int chance(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }

  private:
    std::mt19937 rng;
    int moodEnds = 0;
    bool left = false, right = false, jumpy = false, shooty = false, down = false;
    bool z = false, x = false;
};

class Soak : public ::testing::TestWithParam<int> {};

TEST_P(Soak, RegistriesHoldExactlyTheLiveObjectsAndTheProgramEndsWhenClosed) {
    const int scene = GetParam();
    const long frames = setting("DUSKMARROW_SOAK_FRAMES", 4000);
    const uint32_t seed = static_cast<uint32_t>(setting("DUSKMARROW_SOAK_SEED", 1));
    RandomKeys keys(seed * 1000003u + static_cast<uint32_t>(scene));
    const int closeAt = static_cast<int>(frames - keys.chance(static_cast<int>(frames / 4) + 1));
    Main::Start start;
    start.scene = scene;
    start.lives = 1 + keys.chance(9);
    start.life = 3;

    std::string fault;
    int faultFrame = 0, stageFrames = 0, stageRuns = 0;
    size_t mostObjects = 0;
    const Stage* lastStage = nullptr;
    headless::enable();
    headless::seedRandom(seed);
    headless::setFrameHook([&](int frame) {
        if (fault.empty()) {
            fault = worldFault(start.life);
            faultFrame = frame;
        }
        if (obj.currentStage != nullptr) {
            ++stageFrames;
            if (obj.currentStage != lastStage) ++stageRuns;
            mostObjects = std::max(mostObjects, obj.objectRegistry.size());
        }
        lastStage = obj.currentStage;
        keys.step(frame);
        // A fault ends the soak at once; otherwise the window closes at its frame.
        if (frame >= closeAt || !fault.empty()) headless::closeWindow();
    });
    delete new Game(start);
    headless::setFrameHook(nullptr);

    EXPECT_EQ(fault, "") << "scene " << scene << ", seed " << seed << ", frame " << faultFrame;
    // Closing the window ends the program before another frame is shown, and
    // nothing of the world is left.
    EXPECT_EQ(headless::presentedFrames(), closeAt);
    EXPECT_TRUE(obj.objectRegistry.empty());
    EXPECT_TRUE(obj.enemyRegistry.empty());
    EXPECT_TRUE(obj.shotRegistry.empty());
    std::printf("scene %d, seed %u: %d frames, %d in %d stage runs, at most %zu objects\n", scene,
                seed, headless::presentedFrames(), stageFrames, stageRuns, mostObjects);
}

INSTANTIATE_TEST_SUITE_P(EveryStageScene, Soak, ::testing::Range(2, 18));

} // namespace
