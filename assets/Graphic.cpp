/*
 * Fills the picture handles in a single pass of the constructor, which other code then reads
 * through the service table. Numbered files go through a small helper, while sheets are cut into
 * frames by the platform call. The transparent colour is switched between groups, so a picture
 * moved to another group would be loaded with another key.
 */
#include "assets/Graphic.h"

#include <cstdio>

#include "app/Obj.h"
#include "platform/Platform.h"

namespace {

// Loads "data\<prefix><n>.bmp" for n = 1..count into consecutive entries.
void loadNumbered(const char* prefix, int count, int* handles) {
    for (int i = 0; i < count; ++i) {
        char path[64];
        // Files count from 1 and entries from 0: for "boss1_" the last file, boss1_3.bmp, lands in
        // handles[2].
        std::snprintf(path, sizeof path, "data\\%s%d.bmp", prefix, i + 1);
        handles[i] = loadImage(path, 0);
    }
}

} // namespace

Graphic::Graphic() {
    obj.services.graphic = this;

    // The colour key applies to pictures loaded after it is set, so the order
    // of loading groups the pictures by the key of their files.
    setTransparentColor(255, 0, 255);
    // The frame count must fit the array it fills: a grid of 4 by 4 gives the 16 entries of
    // charaBlack.
    loadImageFrames("data\\chara_black.png", 16, 4, 4, 32, 32, charaBlack, 0);
    loadImageFrames("data\\playerShot.bmp", 2, 2, 1, 16, 16, playerShot, 0);
    loadImageFrames("data\\block.bmp", 9, 9, 1, 32, 32, block, 0);
    loadImageFrames("data\\wheel.bmp", 2, 2, 1, 21, 21, wheel, 0);
    rock = loadImage("data\\rock.bmp", 0);
    loadNumbered("boss1_", 3, boss1);

    setTransparentColor(140, 255, 255);
    loadNumbered("boss3_", 54, boss3);

    setTransparentColor(0, 255, 255);
    loadNumbered("boss2black_", 7, boss2black);
    loadNumbered("boss2white_", 17, boss2white);
    loadImageFrames("data\\drip.png", 3, 3, 1, 16, 16, drip, 0);
    enemyShot = loadImage("data\\enemyShot.bmp", 0);

    setTransparentColor(255, 0, 255);
    loadImageFrames("data\\beam_tank.bmp", 3, 3, 1, 32, 32, beamTank, 0);
    loadImageFrames("data\\beam_wide.bmp", 2, 2, 1, 32, 32, beamWide, 0);
    loadImageFrames("data\\flying_beam.bmp", 3, 3, 1, 32, 32, flyingBeam, 0);
    loadImageFrames("data\\flying_wheel.bmp", 2, 2, 1, 32, 32, flyingWheel, 0);
    loadImageFrames("data\\oni.bmp", 4, 2, 2, 64, 32, oni, 0);
    loadImageFrames("data\\snake.bmp", 3, 3, 1, 32, 32, snake, 0);
    loadImageFrames("data\\swordMan.bmp", 4, 4, 1, 32, 32, swordMan, 0);
    loadImageFrames("data\\tackle.bmp", 4, 4, 1, 32, 32, tackle, 0);
    loadImageFrames("data\\beam.bmp", 4, 2, 2, 16, 16, beam, 0);
    // A single frame, so the address of one int serves as an array of one.
    loadImageFrames("data\\sonicBoom.bmp", 1, 1, 1, 32, 96, &sonicBoom, 0);
    haikei = loadImage("data\\haikei.bmp", 0);
    titleRe = loadImage("data\\title_re.png", 0);
    clear = loadImage("data\\clear.bmp", 0);
    black = loadImage("data\\black.bmp", 0);
}

Graphic::~Graphic() {
    // The test leaves the table alone when another catalogue has registered since.
    if (obj.services.graphic == this) obj.services.graphic = nullptr;
}
