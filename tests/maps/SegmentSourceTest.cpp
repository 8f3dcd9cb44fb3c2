// Every segment and entry as the game runs it, seen at its first frame, against
// what the level checker and the bot read from the stages' shared set-up: the
// map, where the player stands, and every placed enemy's box.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LevelCheck.h"
#include "app/Main.h"
#include "app/Obj.h"
#include "bosses/Boss2White.h"
#include "enemies/Beam_tank.h"
#include "enemies/Beam_wide.h"
#include "enemies/Flying_beam.h"
#include "enemies/Flying_wheel.h"
#include "enemies/Oni.h"
#include "enemies/SwordMan.h"
#include "enemies/Tackle.h"
#include "enemies/Wheel.h"
#include "platform/headless/Headless.h"
#include "player/Player.h"
#include "stages/Stage.h"
#include "tools/bot/Route.h"
#include "world/Map.h"

namespace {

// The classes the checker has placement rules for; empty for the others.
std::string kindOf(const Enemy* e) {
    if (dynamic_cast<const Tackle*>(e)) return "Tackle";
    if (dynamic_cast<const Oni*>(e)) return "Oni";
    if (dynamic_cast<const Beam_tank*>(e)) return "Beam_tank";
    if (dynamic_cast<const SwordMan*>(e)) return "SwordMan";
    if (dynamic_cast<const Flying_beam*>(e)) return "Flying_beam";
    if (dynamic_cast<const Beam_wide*>(e)) return "Beam_wide";
    if (dynamic_cast<const Flying_wheel*>(e)) return "Flying_wheel";
    if (dynamic_cast<const ::Wheel*>(e)) return "Wheel";
    if (dynamic_cast<const Boss2White*>(e)) return "Boss2White";
    return "";
}

struct Box {
    std::string kind;
    double x, y;
};

// What the game shows at a segment's first frame.
struct FirstFrame {
    double playerX = 0, playerY = 0;
    bool facingRight = false;
    int columns = 0, rows = 0;
    std::vector<std::vector<int>> tiles; // [column][row]
    std::vector<Box> enemies;
};

// Runs the scene as the scene loop does and keeps its first frame.
FirstFrame runFirstFrame(int scene) {
    FirstFrame seen;
    headless::enable();
    headless::releaseAllKeys();
    headless::setFrameHook([&seen](int) {
        if (obj.currentStage == nullptr || obj.currentStage->frame != 1) return;
        const Player& p = *obj.currentPlayer;
        seen.playerX = p.x;
        seen.playerY = p.y;
        seen.facingRight = p.facingRight;
        const Map& map = *obj.currentMap;
        seen.columns = map.columns;
        seen.rows = map.rows;
        for (int c = 0; c < map.columns; ++c)
            seen.tiles.emplace_back(map.tiles[c], map.tiles[c] + map.rows);
        for (const Enemy* e : obj.enemyRegistry) {
            const std::string kind = kindOf(e);
            if (!kind.empty()) seen.enemies.push_back({kind, e->x, e->y});
        }
        headless::closeWindow();
    });
    obj.services.main->scene = scene;
    Main::runScene(scene);
    headless::setFrameHook({});
    headless::enable();
    return seen;
}

// The checker's placements as the kinds and boxes the game's enemies have.
std::vector<Box> placedBy(const levelcheck::Segment& s) {
    static const char* const walkers[] = {"Tackle", "Oni", "Beam_tank"};
    static const char* const lanes[] = {"SwordMan", "Flying_beam", "Beam_wide"};
    std::vector<Box> boxes;
    for (const levelcheck::Walker& w : s.walkers)
        boxes.push_back({walkers[static_cast<int>(w.kind)], w.x, w.y});
    for (const levelcheck::LaneEnemy& e : s.lanes)
        boxes.push_back({lanes[static_cast<int>(e.kind)], e.x, e.y});
    for (const levelcheck::Hoverer& h : s.flyingWheels)
        boxes.push_back({"Flying_wheel", h.x, h.y});
    if (s.room == levelcheck::RoomKind::WhiteCrow)
        boxes.push_back({"Boss2White", s.bossX, s.bossY});
    return boxes;
}

TEST(SegmentSource, TheCheckerAndTheBotReadEverySegmentAndEntryAsTheGameBuildsIt) {
    levelcheck::startServices();
    int entries = 0;
    for (int scene = SCENE_TITLE; scene <= SCENE_ENDING; ++scene) {
        StageId id;
        int entry = 0;
        if (!stageOfScene(scene, id, entry)) continue;
        SCOPED_TRACE(testing::Message() << "scene " << scene);
        ++entries;
        const FirstFrame game = runFirstFrame(scene);
        const levelcheck::Segment* segment = levelcheck::findSegment(stageName(id));
        ASSERT_NE(segment, nullptr);

        // The bot looks up its guide paths by the checker's segment and start.
        std::string botSegment;
        int botEntry = -1;
        if (route::runningSegment(scene, botSegment, botEntry)) {
            EXPECT_EQ(botSegment, segment->name);
        } else {
            EXPECT_TRUE(stageRules(id).bossRoom) << "the bot has no segment for a running scene";
            botEntry = entry;
        }
        ASSERT_GE(botEntry, 0);
        ASSERT_LT(botEntry, static_cast<int>(segment->starts.size()));
        const levelcheck::Start& start = segment->starts[botEntry];
        // Every start stands on a floor, so the first frame leaves the player there.
        EXPECT_EQ(game.playerX, start.x);
        EXPECT_EQ(game.playerY, start.y);
        EXPECT_EQ(game.facingRight, start.facingRight);

        // The checker reads the same map file, cell for cell.
        ASSERT_EQ(game.columns, segment->columns);
        ASSERT_EQ(game.rows, segment->rows);
        const levelcheck::Grid grid =
            levelcheck::readGrid(segment->file, segment->columns, segment->rows);
        ASSERT_EQ(static_cast<int>(grid.size()), segment->rows);
        int wrongCells = 0;
        for (int r = 0; r < segment->rows; ++r) {
            for (int c = 0; c < segment->columns; ++c)
                wrongCells += grid[r].at(c) - '0' != game.tiles[c][r];
        }
        EXPECT_EQ(wrongCells, 0) << segment->file;

        // Each placement the checker knows is an enemy of that class at most one
        // frame's walk away, and the game has no other such enemy.
        const std::vector<Box> placed = placedBy(*segment);
        int others = 0;
        for (const Box& e : game.enemies)
            others += e.kind != "Wheel";
        EXPECT_EQ(others, static_cast<int>(placed.size()));
        for (const Box& p : placed) {
            bool found = false;
            for (const Box& e : game.enemies) {
                found = found ||
                        (e.kind == p.kind && std::abs(e.x - p.x) <= 4 && std::abs(e.y - p.y) <= 4);
            }
            EXPECT_TRUE(found) << p.kind << " at (" << p.x << ", " << p.y << ")";
        }
        // A wheel's box corner always lies on its circle; every circle has a wheel.
        std::vector<bool> circleUsed(segment->wheels.size(), false);
        for (const Box& e : game.enemies) {
            if (e.kind != "Wheel") continue;
            bool onCircle = false;
            for (size_t i = 0; i < segment->wheels.size(); ++i) {
                const levelcheck::Wheel& w = segment->wheels[i];
                if (std::abs(std::hypot(e.x - w.centerX, e.y - w.centerY) - w.radius) < 1e-6) {
                    onCircle = true;
                    circleUsed[i] = true;
                }
            }
            EXPECT_TRUE(onCircle) << "a wheel at (" << e.x << ", " << e.y << ") on no circle";
        }
        for (size_t i = 0; i < circleUsed.size(); ++i)
            EXPECT_TRUE(circleUsed[i]) << "no wheel on circle " << i;
    }
    EXPECT_EQ(entries, 16);
}

} // namespace
