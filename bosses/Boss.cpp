/*
 * Counts down a boss's hit points and draws it, red after a hit.
 */
#include "bosses/Boss.h"

#include "app/Obj.h"
#include "platform/Platform.h"
#include "stages/Stage.h"
#include "world/Geometry.h"

void Boss::onHit() {
    hitPoints -= 1;
    flash = true;
    wounded();
    if (hitPoints == 0) {
        obj.currentStage->exitCode = 5;
        // The object is gone from here on; nothing after this may touch its members.
        delete this;
    }
}

void Boss::drawBody(int picture) const {
    if (flash) setDrawBrightness(255, 0, 0);
    drawImage(screenX(x), screenY(y), picture, 1);
    // The tint would otherwise carry over to later drawing.
    setDrawBrightness(255, 255, 255);
}
