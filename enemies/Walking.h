// Rules shared by the enemies that pace along floors and by their projectiles:
// the wall test, the turn at a wall or ledge, the probe under the feet, the
// facing of the picture and the animation that runs on the clock.
#pragma once

// True when a cell of the solid set (codes 1, 2, 7 and 8) lies under the box in
// the current map; with barrierSolid, code 9 counts as solid too.
bool hitsWall(double x, double y, int w, int h, bool barrierSolid = false);

// Snaps x onto the tile grid on the side the walker came from, then reverses vx.
// A 32-pixel-wide walker ends flush against the wall it ran into, or back fully
// over the last tile of floor. With vx 0 only the sign flips.
void turnAround(double& x, double& vx);

// Probes a line of height 0 one pixel below the feet, (x, y + h + 1) with width
// trunc(w): true when any cell under it is empty. A walker whose feet line lands
// exactly on a tile boundary probes no cell and so never finds a ledge.
bool atLedge(double x, double y, double w, double h);

// Draws the picture at the screen position of (x, y): as stored while walking
// left, mirrored while vx >= 0.
void drawFacing(int picture, double x, double y, double vx);

// Animation step from the clock alone: trunc(floor(ms * 0.001 * rate)) mod
// frames, so every enemy of a kind shows the same step at the same moment.
int clockFrame(double rate, int frames);

// Map::leftForGood on the current map; false when there is none.
bool leftGridForGood(double x, double y, double w, double h, double vx, double vy);
