// The four boss rooms run by the real stage loop: the boss's last hit ends the
// room and leads on, unless the wanderer loses its last life point in the very
// same frame, in which case the room starts again.
#include <functional>

#include "app/Main.h"
#include "bosses/Boss1.h"
#include "bosses/Boss2.h"
#include "bosses/Boss2White.h"
#include "bosses/Boss3.h"
#include "platform/headless/Headless.h"
#include "player/Player.h"
#include "player/PlayerShot.h"
#include "stages/Stage.h"
#include "support/TestWorld.h"

namespace {

struct Room {
    const char* name;
    int scene;
    int next;
    int hitPoints;
    std::function<bool(Enemy*)> isBoss;
};

template <class T> bool is(Enemy* e) {
    return dynamic_cast<T*>(e) != nullptr;
}

const Room kRooms[] = {
    {"first boss", SCENE_STAGE1C, SCENE_STAGE2A, 100, is<Boss1>},
    {"second boss", SCENE_STAGE2C, SCENE_STAGE3A, 50, is<Boss2>},
    {"white form", SCENE_STAGE3D, SCENE_STAGE4A, 75, is<Boss2White>},
    {"last boss", SCENE_STAGE4B, SCENE_ENDING, 40, is<Boss3>},
};

Enemy* findBoss(const Room& room) {
    for (Enemy* e : obj.enemyRegistry) {
        if (room.isBoss(e)) return e;
    }
    return nullptr;
}

// Runs the room for two frames. After the first, the boss is brought down to
// its last hit point and a shot is put in flight 16 pixels short of it; when
// `dies`, the wanderer is also down to one life point with a rock on top of it.
// Reports what the second frame left behind.
struct Outcome {
    int frames = 0;
    bool bossGoneInSecondFrame = false;
    int exitCodeInSecondFrame = -1;
};

Outcome fight(const Room& room, bool dies) {
    Main& game = *obj.services.main;
    game.scene = room.scene;
    game.lives = 3;
    game.life = 3;
    Outcome outcome;
    headless::setFrameHook([&](int) {
        outcome.frames += 1;
        if (outcome.frames == 1) {
            Enemy* boss = findBoss(room);
            ASSERT_NE(boss, nullptr);
            for (int i = 1; i < room.hitPoints; ++i)
                boss->onHit();
            new PlayerShot(boss->x + 8, boss->y + 24, true);
            if (dies) {
                Player& player = *obj.currentPlayer;
                game.life = 1;
                player.invincible = 0;
                new Rock(player.x, player.y, 0);
            }
        } else if (outcome.frames == 2) {
            outcome.bossGoneInSecondFrame = findBoss(room) == nullptr;
            outcome.exitCodeInSecondFrame = obj.currentStage->exitCode;
            if (dies) {
                EXPECT_EQ(game.life, 0);
            }
        } else {
            // The room should have ended: leave it.
            headless::closeWindow();
        }
    });
    Main::runScene(room.scene);
    headless::setFrameHook({});
    return outcome;
}

class BossRoom : public ::testing::Test {
  protected:
    void SetUp() override { testworld::startServices(); }
    void TearDown() override {
        EXPECT_TRUE(obj.objectRegistry.empty());
        EXPECT_TRUE(obj.enemyRegistry.empty());
    }
};

TEST_F(BossRoom, TheLastHitEndsTheRoomAndLeadsToTheNextScene) {
    for (const Room& room : kRooms) {
        SCOPED_TRACE(room.name);
        const Outcome outcome = fight(room, false);
        EXPECT_EQ(outcome.frames, 2);
        EXPECT_TRUE(outcome.bossGoneInSecondFrame);
        EXPECT_EQ(outcome.exitCodeInSecondFrame, 5);
        const Main& game = *obj.services.main;
        EXPECT_EQ(game.scene, room.next);
        EXPECT_EQ(game.lives, 3);
        EXPECT_EQ(game.life, 3);
    }
}

TEST_F(BossRoom, DyingInTheFrameTheBossFallsRestartsTheRoom) {
    for (const Room& room : kRooms) {
        SCOPED_TRACE(room.name);
        const Outcome outcome = fight(room, true);
        EXPECT_EQ(outcome.frames, 2);
        EXPECT_TRUE(outcome.bossGoneInSecondFrame);
        EXPECT_EQ(outcome.exitCodeInSecondFrame, 5);
        const Main& game = *obj.services.main;
        EXPECT_EQ(game.scene, room.scene);
        EXPECT_EQ(game.lives, 2);
        EXPECT_EQ(game.life, 3);
    }
}

} // namespace
