// The stage's update walk visits objects in address order. World objects take
// their memory in creation order (WorldMemory), so a test sets the order of the
// walk by the order in which it makes the objects.
#include <gtest/gtest.h>

#include <functional>

#include "bosses/Boss1.h"
#include "bosses/Boss2.h"
#include "bosses/Boss2White.h"
#include "bosses/Boss3.h"
#include "player/Player.h"
#include "player/PlayerShot.h"
#include "support/TestWorld.h"

namespace {

struct BossKind {
    const char* name;
    std::function<Enemy*()> make;
    std::function<bool(Enemy*)> flash;
};

const BossKind kBosses[] = {
    {"Boss1", [] { return new Boss1(); }, [](Enemy* b) { return static_cast<Boss1*>(b)->flash; }},
    {"Boss2", [] { return new Boss2(); }, [](Enemy* b) { return static_cast<Boss2*>(b)->flash; }},
    {"Boss2White", [] { return new Boss2White(284, 300, 4.0); },
     [](Enemy* b) { return static_cast<Boss2White*>(b)->flash; }},
    {"Boss3", [] { return new Boss3(); }, [](Enemy* b) { return static_cast<Boss3*>(b)->flash; }},
};

using WalkOrder = testworld::World;

// A boss clears its red flash at the start of its own update. A shot updated
// before the boss strikes it and the boss's update then clears the flash, so
// the draw walk shows no red; a shot updated after the boss leaves the flash
// for the draw walk. Both are how the game plays.
TEST_F(WalkOrder, ABossShowsRedOnlyWhenTheShotThatStruckItIsUpdatedAfterIt) {
    for (const BossKind& kind : kBosses) {
        for (const bool shotFirst : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << kind.name << (shotFirst ? ", shot first" : ", boss first"));
            buildMap(std::vector<std::string>(20, std::string(20, '0')));
            new Player(32, 576, true);
            PlayerShot* shot = shotFirst ? new PlayerShot(0, 0, true) : nullptr;
            Enemy* boss = kind.make();
            if (!shotFirst) shot = new PlayerShot(0, 0, true);
            ASSERT_EQ(std::less<All*>()(shot, dynamic_cast<All*>(boss)), shotFirst);
            // One step of 16 pixels to the right puts the shot on the boss's centre.
            shot->x = boss->x + boss->w / 2 - 8 - 16;
            shot->y = boss->y + boss->h / 2 - 8;

            stage->updateWalk();
            EXPECT_TRUE(obj.shotRegistry.empty()) << "the shot did not strike the boss";
            EXPECT_EQ(kind.flash(boss), !shotFirst);
            stage->cleanUp();
        }
    }
}

} // namespace
