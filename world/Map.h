// The tile grid of a segment: built from its map file, drawn every frame, and
// asked which tile codes lie under a box.
#pragma once

#include "world/All.h"

// Tile codes.
enum TileCode {
    TILE_EMPTY = 0,
    TILE_WALL = 1,
    TILE_BREAKABLE = 2,
    TILE_SPIKES = 3,
    TILE_MIRE = 4,
    TILE_DOOR5 = 5,
    TILE_DOOR6 = 6,
    TILE_SEALED_DOOR = 7,
    TILE_STEEL = 8,
    TILE_BARRIER = 9,
};
constexpr int kTileCodes = 10;

class Map : public All {
  public:
    // Reads columns x rows cells from an open map file and becomes the current map.
    Map(int fileHandle, int columns, int rows);
    ~Map() override;
    void draw() override;

    // flags[k] is set exactly when a cell of code k lies under the box. Cells
    // outside the grid read as code 0.
    void queryTiles(bool flags[kTileCodes], double x, double y, int w, int h) const;
    // Turns every code-2 cell under the box into code 0, with the explode sound.
    void breakBlocks(double x, double y, int w, int h);

    // Code of one cell; 0 outside the grid.
    int tileAt(int column, int row) const;

    int fileHandle;        // the map file it was read from
    int** tiles = nullptr; // tiles[column][row]
    int columns = 0;
    int rows = 0;
};
