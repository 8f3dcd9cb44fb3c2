// Pictures and drawing on the headless back buffer, with pictures made here.
#include <cmath>
#include <cstdio>
#include <unistd.h>

#include "Fixture.h"
#include "app/Obj.h"
#include "assets/Graphic.h"

using fixture::Rgb;
using fixture::rgb;
using headless::pixel;

namespace {

const Rgb kCyanKey{140, 255, 255};
const Rgb kMagenta{255, 0, 255};
const Rgb kCyan{0, 255, 255};
const Rgb kDark{10, 20, 30};
const uint32_t kGrey = rgb(90, 90, 90);

// One row of the three colour keys the catalogue uses, and one plain colour.
const std::vector<Rgb> kKeyRow = {kCyanKey, kMagenta, kCyan, kDark};

// The grey matches none of the colours in kKeyRow, so a pixel that still reads kGrey afterwards
// shows that nothing was drawn there.
void fillGrey() {
    drawBox(0, 0, 640, 480, makeColor(90, 90, 90), 1);
}

std::vector<uint32_t> rowAt(int x, int y, int count) {
    std::vector<uint32_t> row;
    for (int i = 0; i < count; ++i)
        row.push_back(pixel(x + i, y));
    return row;
}

// Returns the largest difference in any one channel, so blended colours can be compared with a
// small tolerance: 0x7F007F against 0x800080 gives 1. The casts to int come before the subtraction
// because an unsigned difference would wrap when b is the larger.
int channelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d =
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        if (d > worst) worst = d;
    }
    return worst;
}

} // namespace

using DrawingTest = fixture::Platform;

// The catalogue loads boss3 under the key 140, 255, 255, boss1 under 255, 0, 255
// and boss2 under 0, 255, 255: each picture keeps the key of its load.
TEST_F(DrawingTest, CatalogueColourKeysFollowTheLoadOrder) {
    // The files must exist before the Graphic is built, since its construction loads them. All
    // three hold the same four pixels, so any difference between the drawn rows comes from the key
    // alone.
    for (const char* name : {"boss3_1", "boss1_1", "boss2black_1"}) {
        fixture::writeBmp("data/" + std::string(name) + ".bmp", 4, 1, kKeyRow);
    }
    // Every other catalogue file is missing here: the catalogue still loads, and
    // each missing file is named once on standard error.
    const std::string errors = fixture::folder() + "/errors.txt";
    // Text already buffered goes out to the real standard error before the switch, and the
    // duplicated descriptor keeps that target open so it can be put back.
    std::fflush(stderr);
    const int saved = dup(2);
    std::FILE* capture = std::freopen(errors.c_str(), "w", stderr);
    ASSERT_NE(capture, nullptr);
    Graphic* graphic = new Graphic();
    // The captured text has to reach the file before descriptor 2 is pointed back, or it would end
    // up on the real standard error and be missing from the counts below.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);

    fillGrey();
    drawImage(10, 10, graphic->boss3[0], 1);
    drawImage(10, 11, graphic->boss1[0], 1);
    drawImage(10, 12, graphic->boss2black[0], 1);
    // The last argument is the transparency switch. With 0 the key is ignored, so this row should
    // show all four colours of the file.
    drawImage(10, 13, graphic->boss3[0], 0);
    // The grey gap marks the key of each picture: column 0 for boss3, column 1 for boss1 and
    // column 2 for boss2black.
    EXPECT_EQ(rowAt(10, 10, 4),
              (std::vector<uint32_t>{kGrey, rgb(255, 0, 255), rgb(0, 255, 255), rgb(10, 20, 30)}));
    EXPECT_EQ(rowAt(10, 11, 4), (std::vector<uint32_t>{rgb(140, 255, 255), kGrey, rgb(0, 255, 255),
                                                       rgb(10, 20, 30)}));
    EXPECT_EQ(rowAt(10, 12, 4), (std::vector<uint32_t>{rgb(140, 255, 255), rgb(255, 0, 255), kGrey,
                                                       rgb(10, 20, 30)}));
    // Without transparency every pixel is drawn.
    EXPECT_EQ(rowAt(10, 13, 4), (std::vector<uint32_t>{rgb(140, 255, 255), rgb(255, 0, 255),
                                                       rgb(0, 255, 255), rgb(10, 20, 30)}));

    // A missing picture has a handle that draws nothing.
    drawImage(0, 100, graphic->clear, 0);
    drawImage(0, 100, graphic->charaBlack[3], 1);
    EXPECT_EQ(pixel(0, 100), kGrey);

    std::ifstream in(errors);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Counts the places where a text occurs, going on one character after each match. A pattern
    // ending in a newline also requires the path to be the last thing on its line.
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("data/clear.bmp\n"), 1u);
    EXPECT_EQ(count("data/boss3_54.bmp\n"), 1u);
    EXPECT_EQ(count("data/chara_black.png\n"), 1u);
    EXPECT_EQ(count("data/boss3_1.bmp"), 0u);
    // 102 files in all, three of them present.
    EXPECT_EQ(count("\n"), 99u);
    delete graphic;
    // The shared pointer is cleared along with the delete, so that later tests in this program
    // cannot reach a deleted catalogue through it.
    obj.services.graphic = nullptr;
}

TEST_F(DrawingTest, KeyInForceAtLoadStaysWithThePicture) {
    fixture::writeBmp("data/keys.bmp", 4, 1, kKeyRow);
    setTransparentColor(0, 255, 255);
    const int cyanKeyed = loadImage("data\\keys.bmp", 0);
    setTransparentColor(10, 20, 30);
    const int darkKeyed = loadImage("data\\keys.bmp", 0);
    // A third key is set before drawing. If drawing used the key of the moment, column 1, the
    // magenta one, would be grey in both rows; instead the gaps are at columns 2 and 3. Loading
    // one path twice must also give two pictures with separate keys.
    setTransparentColor(255, 0, 255);

    fillGrey();
    drawImage(0, 0, cyanKeyed, 1);
    drawImage(0, 1, darkKeyed, 1);
    EXPECT_EQ(rowAt(0, 0, 4), (std::vector<uint32_t>{rgb(140, 255, 255), rgb(255, 0, 255), kGrey,
                                                     rgb(10, 20, 30)}));
    EXPECT_EQ(rowAt(0, 1, 4), (std::vector<uint32_t>{rgb(140, 255, 255), rgb(255, 0, 255),
                                                     rgb(0, 255, 255), kGrey}));
}

TEST_F(DrawingTest, BoxCoversUpToButNotIncludingItsSecondCorner) {
    const unsigned white = makeColor(255, 255, 255);
    drawBox(0, 0, 0, 480, white, 1); // no width: nothing
    EXPECT_EQ(pixel(0, 0), 0u);
    // Pixel (4, 6) lies between the two corners, so it would turn white if the corners were
    // swapped into order instead of the box being dropped.
    drawBox(5, 5, 3, 9, white, 1); // inverted: nothing
    EXPECT_EQ(pixel(4, 6), 0u);

    drawBox(0, 0, 1, 480, white, 1); // exactly column 0
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(pixel(0, 479), 0xFFFFFFu);
    EXPECT_EQ(pixel(1, 240), 0u);

    drawBox(10, 20, 13, 22, white, 1);
    // The scan goes two pixels beyond the box on each side. Only columns 10 to 12 of rows 20 and
    // 21 may be white, which is 13 - 10 by 22 - 20, or six pixels.
    for (int y = 18; y < 24; ++y) {
        for (int x = 8; x < 15; ++x) {
            const bool inside = x >= 10 && x < 13 && y >= 20 && y < 22;
            EXPECT_EQ(pixel(x, y), inside ? 0xFFFFFFu : 0u) << x << "," << y;
        }
    }
    // Clipped at the edges of the screen.
    drawBox(630, 470, 700, 500, white, 1);
    EXPECT_EQ(pixel(639, 479), 0xFFFFFFu);
}

TEST_F(DrawingTest, MirroredPictureCoversTheSameColumns) {
    std::vector<Rgb> ramp;
    // Red climbs and blue falls by 8 a column, from (0, 100, 255) to (248, 100, 7), so no two
    // columns look alike and a shift by one column shows. Green stays at 100, which keeps every
    // column clear of the magenta key.
    for (int i = 0; i < 32; ++i)
        ramp.push_back(Rgb{8 * i, 100, 255 - 8 * i});
    fixture::writeBmp("data/ramp.bmp", 32, 1, ramp);
    const int handle = loadImage("data\\ramp.bmp", 0);

    drawImage(100, 10, handle, 1);
    drawImageMirrored(100, 11, handle, 1);
    // Columns 99 and 132 are the neighbours of the 32 columns from 100 to 131. Either one would be
    // painted if mirroring moved the picture by a pixel.
    for (int row : {10, 11}) {
        EXPECT_EQ(pixel(99, row), 0u);
        EXPECT_EQ(pixel(132, row), 0u);
    }
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(pixel(100 + k, 10), rgb(8 * k, 100, 255 - 8 * k));
        // The mirrored row is compared with the plain row read backwards: column 100 must equal
        // column 131 of the row above, and column 131 must equal column 100.
        EXPECT_EQ(pixel(100 + k, 11), pixel(131 - k, 10)) << k;
    }
}

// A picture whose left half is red and right half green, turned about its
// centre: a quarter turn clockwise brings the right half to the bottom, and
// mirroring comes before the turn.
TEST_F(DrawingTest, RotatedPictureTurnsClockwiseAboutItsCentre) {
    std::vector<Rgb> halves;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x)
            halves.push_back(x < 4 ? Rgb{255, 0, 0} : Rgb{0, 255, 0});
    }
    fixture::writeBmp("data/halves.bmp", 8, 4, halves);
    const int handle = loadImage("data\\halves.bmp", 0);
    const uint32_t red = rgb(255, 0, 0);
    const uint32_t green = rgb(0, 255, 0);

    // The point given is the centre, so the 8 by 4 picture covers columns 96 to 103 and rows 98 to
    // 101. Columns 95 and 104 are the first ones outside.
    drawImageRotated(100, 100, 1.0, 0.0, handle, 0, 0);
    EXPECT_EQ(pixel(97, 99), red);
    EXPECT_EQ(pixel(102, 99), green);
    EXPECT_EQ(pixel(95, 99), 0u);
    EXPECT_EQ(pixel(104, 99), 0u);

    // The angle is in radians. After the quarter turn the picture is 4 wide and 8 high, on rows 96
    // to 103, with the red left half on top.
    drawImageRotated(200, 100, 1.0, M_PI / 2, handle, 0, 0);
    EXPECT_EQ(pixel(199, 97), red);
    EXPECT_EQ(pixel(199, 102), green);
    EXPECT_EQ(pixel(195, 99), 0u);

    // This case tells the order of the two steps apart. Mirroring first puts green on the left,
    // and the turn takes it to the top; a left-right mirror after the turn would leave red on top.
    drawImageRotated(300, 100, 1.0, M_PI / 2, handle, 0, 1);
    EXPECT_EQ(pixel(299, 97), green);
    EXPECT_EQ(pixel(299, 102), red);

    drawImageRotated(400, 100, 1.0, 0.0, handle, 0, 1);
    EXPECT_EQ(pixel(397, 99), green);
    EXPECT_EQ(pixel(402, 99), red);
}

TEST_F(DrawingTest, BrightnessMultipliesPicturesBoxesAndText) {
    fixture::writeBmp("data/white.bmp", 2, 2, std::vector<Rgb>(4, Rgb{255, 255, 255}));
    const int white = loadImage("data\\white.bmp", 0);

    setDrawBrightness(255, 0, 0);
    drawImage(0, 0, white, 1);
    drawBox(10, 0, 12, 2, makeColor(255, 255, 255), 1);
    // Each channel is scaled by its own brightness over 255: 200 * 255 / 255 stays 200, while 100
    // and 50 times 0 become 0.
    drawBox(20, 0, 22, 2, makeColor(200, 100, 50), 1);
    drawText(100, 0, "Life : 3", makeColor(255, 255, 255), 0);
    EXPECT_EQ(pixel(0, 0), rgb(255, 0, 0));
    EXPECT_EQ(pixel(10, 0), rgb(255, 0, 0));
    EXPECT_EQ(pixel(20, 0), rgb(200, 0, 0));
    for (int y = 0; y < 16; ++y) {
        // The mask keeps green and blue only, so red text of any strength passes, soft edges
        // included, as does the black behind it.
        for (int x = 100; x < 160; ++x)
            EXPECT_EQ(pixel(x, y) & 0x00FFFF, 0u) << x << "," << y;
    }

    setDrawBrightness(128, 255, 64);
    drawImage(30, 0, white, 0);
    EXPECT_EQ(pixel(30, 0), rgb(128, 255, 64));

    // The same handle is drawn again over the red pixel. It must come out pure white, which shows
    // that brightness acts at the time of drawing and leaves the loaded picture unchanged.
    setDrawBrightness(255, 255, 255);
    drawImage(0, 0, white, 1);
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
}

TEST_F(DrawingTest, AlphaBlendingUsesTheOpacityUntilTurnedOff) {
    fixture::writeBmp("data/whitekey.bmp", 2, 1, {Rgb{255, 255, 255}, Rgb{255, 0, 255}});
    const int picture = loadImage("data\\whitekey.bmp", 0);
    const unsigned white = makeColor(255, 255, 255);

    // Over black, white at opacity 127 gives 255 * 127 / 255 = 127 in each channel. The
    // comparisons allow a distance of 2 for rounding in the blend.
    setBlendMode(1, 127);
    drawBox(0, 0, 2, 2, white, 1);
    drawImage(10, 0, picture, 0);
    drawImage(20, 0, picture, 1);
    EXPECT_LE(channelDistance(pixel(0, 0), rgb(127, 127, 127)), 2);
    EXPECT_LE(channelDistance(pixel(10, 0), rgb(127, 127, 127)), 2);
    EXPECT_LE(channelDistance(pixel(20, 0), rgb(127, 127, 127)), 2);
    EXPECT_EQ(pixel(21, 0), 0u); // the key stays invisible when blended
    // Drawn without transparency, the key pixel is blended like any other colour, so magenta comes
    // out at half strength.
    EXPECT_LE(channelDistance(pixel(11, 0), rgb(127, 0, 127)), 2);

    setBlendMode(1, 192);
    drawBox(30, 0, 32, 2, white, 1);
    EXPECT_LE(channelDistance(pixel(30, 0), rgb(192, 192, 192)), 2);

    // The opacity passed here is 0, yet the drawing below must be fully opaque: in mode 0 the
    // opacity has no effect.
    setBlendMode(0, 0);
    drawBox(40, 0, 42, 2, white, 1);
    drawImage(50, 0, picture, 1);
    EXPECT_EQ(pixel(40, 0), 0xFFFFFFu);
    EXPECT_EQ(pixel(50, 0), 0xFFFFFFu);
}

TEST_F(DrawingTest, FramesAreCutRowByRowAndClippedToThePicture) {
    const Rgb colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    std::vector<Rgb> grid;
    for (int y = 0; y < 4; ++y) {
        // Integer division makes four 2 by 2 blocks, numbered row by row: x = 3, y = 1 gives 0 * 2
        // + 1, the green one.
        for (int x = 0; x < 4; ++x)
            grid.push_back(colours[(y / 2) * 2 + x / 2]);
    }
    fixture::writeBmp("data/grid.bmp", 4, 4, grid);
    // There is one slot more than the four frames asked for, and -7 marks a slot that was never
    // written.
    int frames[5] = {-7, -7, -7, -7, -7};
    loadImageFrames("data\\grid.bmp", 4, 2, 2, 2, 2, frames, 0);
    for (int k = 0; k < 4; ++k) {
        drawImage(10 * k, 0, frames[k], 0);
        EXPECT_EQ(pixel(10 * k, 0), rgb(colours[k].r, colours[k].g, colours[k].b)) << k;
        // Pixel (1, 1) is the far corner of the 2 by 2 frame and column 2 is the first beyond it,
        // so a frame cut too small or too large fails here.
        EXPECT_EQ(pixel(10 * k + 1, 1), pixel(10 * k, 0)) << k;
        EXPECT_EQ(pixel(10 * k + 2, 0), 0u) << k;
    }
    EXPECT_EQ(frames[4], -7); // only the asked-for count is written

    // A grid larger than the picture: frames outside it draw nothing.
    int wide[3];
    // Three frames of 2 by 4 start at columns 0, 2 and 4. The picture is 4 wide, so the third
    // starts just past its right edge, while the second still holds green in its top row.
    loadImageFrames("data\\grid.bmp", 3, 3, 1, 2, 4, wide, 0);
    drawImage(100, 10, wide[2], 0);
    EXPECT_EQ(pixel(100, 10), 0u);
    drawImage(100, 10, wide[1], 0);
    EXPECT_EQ(pixel(100, 10), rgb(0, 255, 0));
}

TEST_F(DrawingTest, MissingPicturesGiveHandlesThatDrawNothing) {
    fillGrey();
    const int single = loadImage("data\\nowhere.bmp", 0);
    int frames[3] = {-7, -7, -7};
    loadImageFrames("data\\nowhere.png", 3, 3, 1, 16, 16, frames, 0);
    drawImage(0, 0, single, 0);
    drawImageMirrored(0, 0, single, 1);
    drawImageRotated(8, 8, 1.0, 1.0, single, 1, 1);
    for (int handle : frames) {
        EXPECT_NE(handle, -7);
        drawImage(0, 0, handle, 0);
    }
    // Handles that no load gave out, one negative and one far too large, must be ignored by
    // drawing.
    drawImage(0, 0, -1, 0);
    drawImage(0, 0, 1 << 20, 0);
    EXPECT_EQ(pixel(0, 0), kGrey);
    EXPECT_EQ(pixel(8, 8), kGrey);
}

TEST_F(DrawingTest, PngShotLoadsBackAsAPicture) {
    drawBox(0, 0, 3, 2, makeColor(12, 34, 56), 1);
    drawBox(3, 0, 6, 2, makeColor(255, 0, 255), 1);
    ASSERT_TRUE(headless::saveShot("data/shot.png"));
    const int shot = loadImage("data\\shot.png", 0);
    // The shot is already on disk, so the screen can be painted over. Grey tells a transparent
    // pixel of the reloaded shot from a black one.
    fillGrey();
    drawImage(100, 100, shot, 1);
    EXPECT_EQ(pixel(100, 100), rgb(12, 34, 56));
    EXPECT_EQ(pixel(103, 100), kGrey); // magenta is the key in force
    EXPECT_EQ(pixel(100, 102), 0u);    // the rest of the shot was black
}

// The prompt of the title: red, with the top-left corner of its text at (240, 360),
// within one 16-pixel line.
TEST_F(DrawingTest, TextIsDrawnFromItsTopLeftCorner) {
    drawText(240, 360, "Press Z key to start.", makeColor(255, 0, 0), 0);
    // The limits start reversed, so if no text is drawn left stays 640 and right stays -1, and the
    // checks below fail instead of passing on an empty area.
    int left = 640, top = 480, right = -1, bottom = -1;
    for (int y = 340; y < 400; ++y) {
        for (int x = 220; x < 460; ++x) {
            const uint32_t p = pixel(x, y);
            if (p == 0) continue;
            EXPECT_EQ(p & 0x00FFFF, 0u) << "not red at " << x << "," << y;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    EXPECT_GE(left, 240);
    EXPECT_LE(left, 243);
    EXPECT_GE(top, 360);
    EXPECT_LE(top, 364);
    EXPECT_LT(bottom, 376);
    EXPECT_GT(right, 340);

    // The formatted form draws the same pixels as the text it formats to.
    drawBox(0, 0, 640, 480, makeColor(0, 0, 0), 1);
    drawText(10, 10, "Player : 3", makeColor(255, 255, 255), 0);
    // Row 18 cuts through the letters of text placed at y = 10.
    const std::vector<uint32_t> plain = rowAt(10, 18, 80);
    drawBox(0, 0, 640, 480, makeColor(0, 0, 0), 1);
    drawFormattedText(10, 10, makeColor(255, 255, 255), "Player : %d", 3);
    EXPECT_EQ(rowAt(10, 18, 80), plain);
    // Two blank rows would compare equal, so the row must also hold some lit pixels.
    EXPECT_NE(plain, std::vector<uint32_t>(80, 0u));
}

// With drawing off nothing reaches the back buffer, not even a picture, a box
// or text over the whole screen; turned on again, drawing works as before.
TEST_F(DrawingTest, WithDrawingOffNothingIsDrawnUntilItIsTurnedOnAgain) {
    fillGrey();
    fixture::writeBmp("data/switch.bmp", 2, 2, {kCyan, kCyan, kCyan, kCyan});
    const int picture = loadImage("data/switch.bmp", 0);
    headless::setDrawing(false);
    drawBox(0, 0, 640, 480, makeColor(255, 0, 0), 1);
    drawImage(0, 0, picture, 0);
    drawText(10, 10, "Player : 3", makeColor(255, 255, 255), 0);
    // Presenting is part of the check too: it must leave the back buffer as it was while drawing
    // is off.
    presentFrame();
    headless::setDrawing(true);
    // The red box would reach all four points; the first two also lie under the picture, and the
    // third is in the area of the text.
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{1, 1}, std::pair{14, 18}, std::pair{639, 479}})
        EXPECT_EQ(pixel(x, y), kGrey) << x << "," << y;
    drawImage(0, 0, picture, 0);
    EXPECT_EQ(pixel(1, 1), rgb(kCyan.r, kCyan.g, kCyan.b));
}
