/*
 * Times the standstill after a burst by the clock rather than by frames, advancing only when the
 * enemy polls holds().
 */
#include "enemies/BurstPause.h"

#include "enemies/Flying_beam.h"
#include "platform/Platform.h"

void BurstPause::fire(double x, double y, double speed, bool horizontal) {
    Beam::burst(x, y, speed, horizontal);
    fireTime = nowMilliseconds();
    firing = true;
}

bool BurstPause::holds() {
    if (!firing) return false;
    const int since = nowMilliseconds() - fireTime;
    if (since >= 1000) firstSecond = false;
    if (since >= 2000) {
        // Flying_beam's downward burst leaves restPose alone and relies on this reset.
        restPose = true;
        firing = false;
    }
    return true;
}
