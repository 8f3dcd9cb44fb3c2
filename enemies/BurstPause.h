// The rhythm of the beam tank and the flying beam: a burst of five beams, then
// two seconds standing still. Each enemy picks its firing pose when it fires;
// the pose shows while the pause lasts and changes after its first second.
#pragma once

class BurstPause {
  public:
    // Five beams from (x, y), leaving 100 ms apart; the pause starts now.
    void fire(double x, double y, double speed, bool horizontal);
    // True while the pause holds the enemy still, this frame included: the
    // frame that ends the pause only clears the flags and does nothing else.
    bool holds();
    // The enemy shows its firing pose (firstSecond picks which one).
    bool posing() const { return firing && !restPose; }

    bool firing = false;
    bool restPose = true;
    bool firstSecond = false;
    int fireTime = 0;
};
