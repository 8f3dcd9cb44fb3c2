// What a player sees of one world object: the object drawn alone on a black
// screen, read back from the headless back buffer, with the view moved so that
// the object lies on the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/Obj.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "stages/Stage.h"

namespace testworld {

// The pixels (0xRRGGBB, row by row) of the box at (x, y) on the screen after
// `draw` has drawn on black.
inline std::vector<uint32_t> seenInBox(double x, double y, int w, int h,
                                       const std::function<void()>& draw) {
    Stage& stage = *obj.currentStage;
    const double viewX = stage.viewX, viewY = stage.viewY;
    stage.viewX = x - 100;
    stage.viewY = y - 100;
    setBlendMode(0, 0);
    setDrawBrightness(255, 255, 255);
    drawBox(0, 0, 640, 480, makeColor(0, 0, 0), 1);
    draw();
    std::vector<uint32_t> pixels;
    for (int row = 100; row < 100 + h; ++row) {
        for (int column = 100; column < 100 + w; ++column)
            pixels.push_back(headless::pixel(column, row));
    }
    stage.viewX = viewX;
    stage.viewY = viewY;
    return pixels;
}

// What the object shows in its own box.
template <class T> std::vector<uint32_t> seen(T& object) {
    return seenInBox(object.x, object.y, static_cast<int>(object.w), static_cast<int>(object.h),
                     [&] { object.draw(); });
}

// Which of the pictures the object shows, drawn the way `drawPicture` draws
// one at the object's place: its index, or -1 for none of them. The pictures
// must differ from each other where the object is.
template <class T>
int shownPicture(T& object, const std::vector<int>& pictures,
                 const std::function<void(int picture)>& drawPicture) {
    const std::vector<uint32_t> shown = seen(object);
    int found = -1;
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (seenInBox(object.x, object.y, static_cast<int>(object.w), static_cast<int>(object.h),
                      [&] { drawPicture(pictures[i]); }) != shown)
            continue;
        if (found >= 0) return -2; // two pictures look alike: the test cannot tell
        found = static_cast<int>(i);
    }
    return found;
}

} // namespace testworld
