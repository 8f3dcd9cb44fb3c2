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

// The solid set: the codes that stop the player, its shots, the walking enemies
// and their projectiles, and the bosses' drips.
constexpr bool isSolidCode(int code) {
    return code == TILE_WALL || code == TILE_BREAKABLE || code == TILE_SEALED_DOOR ||
           code == TILE_STEEL;
}
// True when the flags of an overlap query hold a code of the solid set.
bool anySolid(const bool flags[kTileCodes]);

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

    // The side of a cell, in pixels.
    static constexpr int kCell = 32;
    // The cells under a box: rows and columns from the truncated top-left corner
    // to the cell holding the last pixel before the rounded-up far edge. An edge
    // lying exactly on a tile boundary does not reach the next tile; a box of
    // width 0 at a positive multiple of 32 covers no column at all. Coordinates
    // far off the grid are held within reach of an int (see wholeCoordinate);
    // they stay off it.
    struct Cells {
        int firstColumn, lastColumn, firstRow, lastRow;
    };
    static Cells cellsUnder(double x, double y, int w, int h);

    // Code of one cell; 0 outside the grid.
    int tileAt(int column, int row) const;

    // True when the box lies wholly outside the grid: no cell is under it.
    bool outsideGrid(double x, double y, double w, double h) const;
    // True when the box lies wholly outside the grid on a side it is moving away
    // from (or along), so that a straight flight never meets a cell again.
    bool leftForGood(double x, double y, double w, double h, double vx, double vy) const;

    int fileHandle;        // the map file it was read from
    int** tiles = nullptr; // tiles[column][row]
    int columns = 0;
    int rows = 0;
};
