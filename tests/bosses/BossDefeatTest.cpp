// What every boss shares: a shot tints it red for the frame, and its last hit
// point ends the room and takes it out of the world at once.
#include <functional>

#include "bosses/Boss1.h"
#include "bosses/Boss2.h"
#include "bosses/Boss2White.h"
#include "bosses/Boss3.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "player/Player.h"
#include "player/PlayerShot.h"
#include "support/TestWorld.h"

namespace {

struct BossKind {
    const char* name;
    std::function<Enemy*()> make;
    int hitPoints;
};

const BossKind kBosses[] = {
    {"Boss1", [] { return new Boss1(); }, 100},
    {"Boss2", [] { return new Boss2(); }, 50},
    {"Boss2White", [] { return new Boss2White(284, 300, 4.0); }, 75},
    {"Boss3", [] { return new Boss3(); }, 40},
};

class BossDefeat : public testworld::World {
  protected:
    Enemy* start(const BossKind& kind) {
        buildMap(std::vector<std::string>(20, std::string(20, '0')));
        new Player(32, 64, true);
        return kind.make();
    }
    static bool inWorld(Enemy* boss) {
        return obj.enemyRegistry.count(boss) == 1 &&
               obj.objectRegistry.count(dynamic_cast<All*>(boss)) == 1;
    }
};

TEST_F(BossDefeat, TheLastHitEndsTheRoomAndRemovesTheBossAtOnce) {
    for (const BossKind& kind : kBosses) {
        SCOPED_TRACE(kind.name);
        Enemy* boss = start(kind);
        for (int i = 1; i < kind.hitPoints; ++i)
            boss->onHit();
        EXPECT_EQ(stage->exitCode, -1);
        EXPECT_TRUE(inWorld(boss));
        boss->onHit();
        EXPECT_EQ(stage->exitCode, 5);
        EXPECT_FALSE(inWorld(boss));
        stage->cleanUp();
        stage->exitCode = -1;
    }
}

TEST_F(BossDefeat, AShotWithTheLastHitRemovesTheBossWithinTheSameUpdateWalk) {
    for (const BossKind& kind : kBosses) {
        SCOPED_TRACE(kind.name);
        Enemy* boss = start(kind);
        for (int i = 2; i < kind.hitPoints + 1; ++i)
            boss->onHit();
        // One frame's flight (16 pixels) short of the middle of the boss.
        new PlayerShot(boss->x + 24 - 16, boss->y + 24, true);
        stage->updateWalk();
        EXPECT_EQ(stage->exitCode, 5);
        EXPECT_FALSE(inWorld(boss));
        EXPECT_TRUE(obj.shotRegistry.empty());
        stage->cleanUp();
        stage->exitCode = -1;
    }
}

// A pixel of the boss picture with some green or blue in it, so that a red
// tint shows.
struct Lit {
    int x = -1, y = -1;
};

TEST_F(BossDefeat, AHitTintsTheBossRedUntilItsNextUpdate) {
    for (const BossKind& kind : kBosses) {
        SCOPED_TRACE(kind.name);
        Enemy* boss = start(kind);
        All* body = dynamic_cast<All*>(boss);
        boss->x = 100;
        boss->y = 100;
        auto drawAlone = [&] {
            drawBox(0, 0, 640, 480, makeColor(0, 0, 0), 1);
            body->draw();
        };
        drawAlone();
        Lit lit;
        for (int y = 100; y < 164 && lit.x < 0; ++y) {
            for (int x = 100; x < 228 && lit.x < 0; ++x) {
                const uint32_t p = headless::pixel(x, y);
                if ((p >> 16) != 0 && (p & 0xffff) != 0) lit = {x, y};
            }
        }
        ASSERT_GE(lit.x, 0) << "no picture with green or blue in it was drawn";
        const uint32_t plain = headless::pixel(lit.x, lit.y);

        boss->onHit();
        drawAlone();
        EXPECT_EQ(headless::pixel(lit.x, lit.y), plain & 0xff0000);
        // The brightness is restored after the boss: a second draw without a
        // hit in between shows the plain colours again.
        body->update();
        boss->x = 100;
        boss->y = 100;
        drawAlone();
        EXPECT_EQ(headless::pixel(lit.x, lit.y), plain);
        stage->cleanUp();
    }
}

} // namespace
