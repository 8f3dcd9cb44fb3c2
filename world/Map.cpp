#include "world/Map.h"

#include <cmath>

#include "app/Obj.h"
#include "assets/Graphic.h"
#include "assets/Sound.h"
#include "platform/Platform.h"
#include "world/Geometry.h"

namespace {

// A map byte is a tile digit; anything else (another character, or the end of a
// file shorter than its grid) reads as an empty cell.
int codeOfByte(int byte) {
    const int code = static_cast<signed char>(byte) - 48;
    return code >= 0 && code < kTileCodes ? code : TILE_EMPTY;
}

} // namespace

Map::Cells Map::cellsUnder(double x, double y, int w, int h) {
    Cells range;
    range.firstRow = wholeCoordinate(y) / kCell;
    range.lastRow = wholeCoordinate(std::ceil(y + h) - 1) / kCell;
    range.firstColumn = wholeCoordinate(x) / kCell;
    range.lastColumn = wholeCoordinate(std::ceil(x + w) - 1) / kCell;
    return range;
}

Map::Map(int fileHandle, int columns, int rows)
    : fileHandle(fileHandle), columns(columns), rows(rows) {
    obj.currentMap = this;
    tiles = new int*[columns];
    for (int c = 0; c < columns; ++c)
        tiles[c] = new int[rows];
    // One seek and one byte per cell; the two line-end bytes of each line are
    // skipped over, whatever they hold.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            seekFile(fileHandle, c + r * (columns + 2), 0);
            tiles[c][r] = codeOfByte(readFileChar(fileHandle));
        }
    }
}

Map::~Map() {
    for (int c = 0; c < columns; ++c)
        delete[] tiles[c];
    delete[] tiles;
}

int Map::tileAt(int column, int row) const {
    if (column < 0 || column >= columns || row < 0 || row >= rows) return TILE_EMPTY;
    return tiles[column][row];
}

void Map::draw() {
    // Only the cells that reach into the 640 x 480 screen: a 32-pixel cell at
    // screen x is seen when -32 < x < 640 (and the same for y). Cells wholly
    // off screen would be clipped away to nothing, so leaving them out changes
    // no pixel. Screen positions grow with the column (and row), so the cells
    // seen form one block, found by a walk along each side.
    int firstColumn = 0;
    while (firstColumn < columns && screenX(kCell * firstColumn) <= -kCell)
        ++firstColumn;
    int endColumn = firstColumn;
    while (endColumn < columns && screenX(kCell * endColumn) < 640)
        ++endColumn;
    int firstRow = 0;
    while (firstRow < rows && screenY(kCell * firstRow) <= -kCell)
        ++firstRow;
    int endRow = firstRow;
    while (endRow < rows && screenY(kCell * endRow) < 480)
        ++endRow;

    const Graphic& graphic = *obj.services.graphic;
    for (int r = firstRow; r < endRow; ++r) {
        for (int c = firstColumn; c < endColumn; ++c) {
            const int t = tiles[c][r];
            if (t != TILE_EMPTY)
                drawImage(screenX(kCell * c), screenY(kCell * r), graphic.block[t - 1], 1);
        }
    }
}

void Map::queryTiles(bool flags[kTileCodes], double x, double y, int w, int h) const {
    for (int k = 0; k < kTileCodes; ++k)
        flags[k] = false;
    const Cells range = cellsUnder(x, y, w, h);
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        for (int c = range.firstColumn; c <= range.lastColumn; ++c)
            flags[tileAt(c, r)] = true;
    }
}

void Map::breakBlocks(double x, double y, int w, int h) {
    // Cells outside the grid are never written.
    const Cells range = cellsUnder(x, y, w, h);
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            if (tileAt(c, r) != TILE_BREAKABLE) continue;
            tiles[c][r] = TILE_EMPTY;
            playSound(obj.services.sound->explode, PLAY_ONCE, 1);
        }
    }
}

bool Map::outsideGrid(double x, double y, double w, double h) const {
    return x + w <= 0 || y + h <= 0 || x >= 32.0 * columns || y >= 32.0 * rows;
}

bool Map::leftForGood(double x, double y, double w, double h, double vx, double vy) const {
    return (x + w <= 0 && vx <= 0) || (x >= 32.0 * columns && vx >= 0) || (y + h <= 0 && vy <= 0) ||
           (y >= 32.0 * rows && vy >= 0);
}

bool anySolid(const bool flags[kTileCodes]) {
    for (int code = 0; code < kTileCodes; ++code) {
        if (flags[code] && isSolidCode(code)) return true;
    }
    return false;
}
