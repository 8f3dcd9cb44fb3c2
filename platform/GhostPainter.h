// Draws a raced ghost's wanderer: its own picture as a translucent silhouette
// in the dusk's cool blue-violet, into the back buffer like any picture (and
// so under the live wanderer, drawn next, and under the status line, drawn
// last). The tinted picture of a sheet is made the first time it is drawn.
#pragma once

class GhostPainter {
  public:
    // The ghost's tint, and its opacity out of 255 (about 40 %).
    static constexpr int kRed = 120;
    static constexpr int kGreen = 140;
    static constexpr int kBlue = 230;
    static constexpr int kOpacity = 102;

    // Draws the picture of a handle at a place on the back buffer, as a ghost.
    static void paint(int picture, int x, int y);
};
