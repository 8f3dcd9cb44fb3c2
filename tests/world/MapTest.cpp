// The tile map: reading the grid from its file, the overlap query's bounds,
// block breaking, drawing only what is on screen, and coordinates far beyond
// the grid.
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bosses/Boss3.h"
#include "enemies/SwordMan.h"
#include "platform/SoundState.h"
#include "platform/headless/Headless.h"
#include "support/TestWorld.h"
#include "world/Geometry.h"

namespace {

using testworld::rawFileHandle;

class MapTest : public testworld::World {
  protected:
    // The codes reported for a box, as a set.
    std::set<int> codesUnder(const Map& map, double x, double y, int w, int h) {
        bool flags[kTileCodes];
        map.queryTiles(flags, x, y, w, h);
        std::set<int> codes;
        for (int k = 0; k < kTileCodes; ++k) {
            if (flags[k]) codes.insert(k);
        }
        return codes;
    }
    std::vector<int> column(const Map& map, int c) {
        return std::vector<int>(map.tiles[c], map.tiles[c] + map.rows);
    }
};

TEST_F(MapTest, ReadsOneDigitPerCellWhateverTheLineEnds) {
    for (const std::string lineEnd : {"\r\n", "  ", "9\n"}) {
        SCOPED_TRACE(testing::Message() << "line end of " << lineEnd.size() << " bytes");
        const std::string bytes = "123" + lineEnd + "456" + lineEnd + "789" + lineEnd;
        Map map(rawFileHandle(bytes), 3, 3);
        EXPECT_EQ(column(map, 0), (std::vector<int>{1, 4, 7}));
        EXPECT_EQ(column(map, 2), (std::vector<int>{3, 6, 9}));
        EXPECT_EQ(obj.currentMap, &map);
    }
}

TEST_F(MapTest, AnythingButADigitReadsAsAnEmptyCell) {
    // A letter, a dot, a byte with the high bit set, the character after '9';
    // then a file that ends one and a half rows early.
    const std::string bytes = std::string("a.") + '\xB0' + ":2\r\n" + "31";
    Map map(rawFileHandle(bytes), 5, 3);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(map.tiles[c][0], 0) << "column " << c;
    EXPECT_EQ(map.tiles[4][0], 2);
    EXPECT_EQ(map.tiles[0][1], 3);
    EXPECT_EQ(map.tiles[1][1], 1);
    for (int c = 2; c < 5; ++c)
        EXPECT_EQ(map.tiles[c][1], 0) << "column " << c;
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(map.tiles[c][2], 0) << "column " << c;
}

TEST_F(MapTest, OverlapQueryBounds) {
    // Row 3 holds distinct codes; every other cell is empty.
    Map& map = *buildMap({"00000", "00000", "00000", "50146", "00000"});
    struct Case {
        const char* what;
        double x, y;
        int w, h;
        std::set<int> codes;
    };
    const Case cases[] = {
        {"one cell exactly", 64, 96, 32, 32, {1}},
        {"half a pixel further reaches the next column", 64.5, 96, 32, 32, {1, 4}},
        {"right edge on a boundary stays in its column", 32, 96, 32, 32, {0}},
        {"x = -10 covers column 0 only", -10, 96, 32, 32, {5}},
        {"width 0 at a multiple of 32 covers nothing", 64, 96, 0, 32, {}},
        {"width 0 at x = 0 covers column 0", 0, 96, 0, 32, {5}},
        {"width 0 elsewhere covers the column under x", 70, 96, 0, 32, {1}},
        {"height 0 at y = 64 covers nothing", 64, 64, 32, 0, {}},
        {"a 16-pixel box inside a cell", 136, 104, 16, 16, {6}},
        {"beyond the right edge reads as empty", 160, 96, 32, 32, {0}},
        {"straddling the right edge", 150, 96, 32, 32, {0, 6}},
        {"left of the grid", -40, 96, 32, 32, {0, 5}},
        {"below the grid", 64, 170, 32, 32, {0}},
        {"far outside", -5000, 9000, 32, 32, {0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codesUnder(map, c.x, c.y, c.w, c.h), c.codes) << c.what;
    }
}

TEST_F(MapTest, BreakingTurnsCode2CellsEmptyWithOneExplosionEach) {
    Map& map = *buildMap({"0000", "0221", "0221", "0000"});
    // The game's explode sound has three voices; for counting, the same sound
    // with room for eight, so that every play shows as a voice of its own.
    int& explodeEntry = obj.services.sound->explode;
    const int gameExplode = explodeEntry;
    explodeEntry = loadSound("data\\explode.wav", 8, -1);
    const int explode = explodeEntry;

    // A 16-pixel box on the corner of four breakable cells.
    map.breakBlocks(56, 56, 16, 16);
    EXPECT_EQ(soundstate::voices(explode), 4);
    for (int c : {1, 2}) {
        for (int r : {1, 2})
            EXPECT_EQ(map.tiles[c][r], 0) << c << "," << r;
    }
    EXPECT_EQ(map.tiles[3][1], 1);

    // A box over a breakable and a solid cell clears only the breakable one.
    map.tiles[2][1] = 2;
    EXPECT_EQ(codesUnder(map, 72, 40, 32, 16), (std::set<int>{1, 2}));
    map.breakBlocks(72, 40, 32, 16);
    EXPECT_EQ(map.tiles[2][1], 0);
    EXPECT_EQ(map.tiles[3][1], 1);

    // Outside the grid nothing is written (and nothing outside is touched).
    map.breakBlocks(-64, -64, 256, 256);
    EXPECT_EQ(map.tiles[3][1], 1);
    EXPECT_EQ(soundstate::voices(explode), 5);
    explodeEntry = gameExplode;
}

// Drawing leaves out the cells wholly off screen, and that changes no pixel:
// every shipped map, seen from views across it and past its edges (at
// fractions of a pixel, where positions are truncated toward zero), gives the
// same picture as drawing every cell.
TEST_F(MapTest, DrawingOnlyCellsOnScreenChangesNoPixel) {
    const auto picture = [&](const std::function<void()>& draw) {
        drawBox(0, 0, 640, 480, makeColor(255, 0, 255), 1);
        draw();
        return headless::picture();
    };
    const Graphic& graphic = *obj.services.graphic;
    for (const char* segment :
         {"1a", "1b", "1c", "2a", "2b", "2c", "3a", "3b", "3c", "3d", "4a", "4b"}) {
        SCOPED_TRACE(segment);
        std::ifstream file(std::string("data/map") + segment + ".txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        ASSERT_FALSE(lines.empty());
        const int columns = static_cast<int>(lines[0].find_first_of("\r"));
        const int rows = static_cast<int>(lines.size());
        Map map(openFileForRead((std::string("data\\map") + segment + ".txt").c_str(), 0), columns,
                rows);
        const double width = 32.0 * columns;
        const double height = 32.0 * rows;
        std::vector<double> xs = {-700, -640.5,        -31.5,        -0.7,        0,        0.7,
                                  31.5, width - 640.3, width - 32.7, width - 0.5, width + 3};
        std::vector<double> ys = {-500, -480.5,         -31.5,         -0.7,         0,         0.7,
                                  31.5, height - 480.3, height - 32.7, height - 0.5, height + 3};
        for (double x = 45.3; x < width - 640; x += 411.7)
            xs.push_back(x);
        for (size_t i = 0; i < xs.size(); ++i) {
            for (double y : {ys[(i * 7 + 3) % ys.size()]}) {
                SCOPED_TRACE(testing::Message() << "view " << xs[i] << ", " << y);
                stage->viewX = xs[i];
                stage->viewY = y;
                const std::vector<uint32_t> seen = picture([&] { map.draw(); });
                const std::vector<uint32_t> every = picture([&] {
                    for (int r = 0; r < rows; ++r) {
                        for (int c = 0; c < columns; ++c) {
                            const int t = map.tiles[c][r];
                            if (t != TILE_EMPTY)
                                drawImage(screenX(32 * c), screenY(32 * r), graphic.block[t - 1],
                                          1);
                        }
                    }
                });
                ASSERT_FALSE(every.empty());
                ASSERT_TRUE(seen == every) << "the pictures differ";
            }
        }
    }
}

// On a map with an open edge a drip falls, and a sonic boom flies, for as long
// as the segment runs: after about 65,000 frames a drip lies further off than
// an int reaches. Such places read as empty cells, break nothing and land far
// off the screen (under the sanitizers, any conversion that overflows fails).
TEST_F(MapTest, CoordinatesFarBeyondAnOpenMapReadAsEmptyAndLieOffTheScreen) {
    Map& map = *buildMap({"0000", "0120", "0000"});
    const double far[][2] = {{3e9, 0},    {-3e9, 0},    {0, 5e9},         {0, -5e9},
                             {1e300, 40}, {40, -1e300}, {2147483647, 40}, {-2147483649.0, 40}};
    for (const auto& at : far) {
        SCOPED_TRACE(testing::Message() << at[0] << ", " << at[1]);
        EXPECT_EQ(codesUnder(map, at[0], at[1], 16, 16), std::set<int>{TILE_EMPTY});
        map.breakBlocks(at[0], at[1], 16, 16);
    }
    EXPECT_EQ(column(map, 2), (std::vector<int>{0, 2, 0}));

    stage->viewX = 100;
    EXPECT_EQ(screenX(1e12), 1 << 30);
    EXPECT_EQ(screenX(-1e12), -(1 << 30));
    EXPECT_EQ(screenY(5e9), 1 << 30);
    EXPECT_EQ(screenX(132.9), 32); // near the view nothing changes

    // A drip 100,000 frames into its fall and a boom as far off, updated and
    // drawn by the stage's walks: they fly on, seen nowhere.
    Drip* drip = new Drip(64, 100, 0);
    drip->y = 100000.0 * 99999 / 2;
    drip->vy = 100000;
    SonicBoom* boom = new SonicBoom(-4e9, 0, -2);
    stage->updateWalk();
    stage->drawWalk();
    EXPECT_EQ(obj.enemyRegistry.size(), 2u);
    EXPECT_GT(drip->y, 5e9);
    EXPECT_DOUBLE_EQ(boom->x, -4e9 - 2);
}

} // namespace
