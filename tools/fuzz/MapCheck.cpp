#include "MapCheck.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "app/Obj.h"
#include "assets/Sound.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "world/Map.h"

namespace platform {
// Empties the platform's table of open files. Every input opens a file of its
// own and an open file is kept for the whole run, so the check empties the
// table after each input to keep a long run's memory flat.
void filesStop();
} // namespace platform

namespace {

// The columns x rows that the twelve segments pass when they build their maps.
const int kSizes[12][2] = {
    {88, 39},  {100, 39}, {20, 20}, {100, 30}, {160, 30}, {20, 17},
    {100, 50}, {126, 26}, {67, 35}, {20, 20},  {164, 28}, {20, 20},
};

// One box of the input: seven bytes. x and y move in quarter pixels from
// -8192 to 8192, so they land on tile edges often and reach far beyond every
// grid on all four sides; w and h take every length from -8 to 192, then steps
// of 16 up to 1072.
struct Box {
    double x, y;
    int w, h;
    bool breaks;
};
constexpr size_t kBoxBytes = 7;
constexpr size_t kMaxBoxes = 32;

Box boxAt(const uint8_t* p) {
    const auto quarter = [](uint8_t low, uint8_t high) {
        return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8)) * 0.25;
    };
    const auto length = [](uint8_t b) { return b <= 200 ? b - 8 : 192 + (b - 200) * 16; };
    Box box;
    box.x = quarter(p[0], p[1]);
    box.y = quarter(p[2], p[3]);
    box.w = length(p[4]);
    box.h = length(p[5]);
    box.breaks = (p[6] & 1) != 0;
    return box;
}

// What a cell should hold: the digit at its place in the file, or 0 for any
// other byte and for a place past the end of the file.
int expectedCode(const std::vector<uint8_t>& file, int columns, int column, int row) {
    const size_t offset = static_cast<size_t>(column + row * (columns + 2));
    if (offset >= file.size()) return 0;
    const uint8_t byte = file[offset];
    return byte >= '0' && byte <= '9' ? byte - '0' : 0;
}

// The cells under a box, each axis from the truncated near edge to the cell of
// the last pixel before the rounded-up far edge (integer division toward zero).
struct Span {
    int first, last;
};
Span spanOf(double position, int length) {
    return {static_cast<int>(position) / 32,
            static_cast<int>(std::ceil(position + length) - 1) / 32};
}

std::string describe(const Box& box) {
    std::ostringstream text;
    text << "box (" << box.x << ", " << box.y << ", " << box.w << ", " << box.h << ")";
    return text.str();
}

} // namespace

void startMapCheck() {
    headless::enable();
    platformInit();
    new Sound();
}

std::string checkMapInput(const uint8_t* data, size_t size) {
    if (size < 2) return "";
    const int columns = kSizes[data[0] % 12][0];
    const int rows = kSizes[data[0] % 12][1];
    std::vector<Box> boxes;
    size_t at = 2;
    for (size_t i = 0; i < data[1] % (kMaxBoxes + 1) && at + kBoxBytes <= size; ++i) {
        boxes.push_back(boxAt(data + at));
        at += kBoxBytes;
    }
    const std::vector<uint8_t> file(data + at, data + size);

    // The file is read whole when it is opened, so it can go at once.
    char path[] = "/tmp/duskmarrow-fuzz-map-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "cannot make a temporary file";
    const bool written =
        file.empty() || write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size());
    close(fd);
    const int handle = openFileForRead(path, 0);
    unlink(path);
    if (!written) return "cannot write a temporary file";

    std::string fault;
    Map* map = new Map(handle, columns, rows);
    std::vector<int> cells(static_cast<size_t>(columns * rows));
    for (int r = 0; r < rows && fault.empty(); ++r) {
        for (int c = 0; c < columns; ++c) {
            cells[c + r * columns] = expectedCode(file, columns, c, r);
            if (map->tiles[c][r] != cells[c + r * columns]) {
                std::ostringstream text;
                text << columns << "x" << rows << " cell (" << c << ", " << r << ") reads "
                     << map->tiles[c][r] << ", the file says " << cells[c + r * columns];
                fault = text.str();
                break;
            }
        }
    }
    const auto cellAt = [&](int c, int r) {
        return c < 0 || c >= columns || r < 0 || r >= rows ? 0 : cells[c + r * columns];
    };

    for (const Box& box : boxes) {
        if (!fault.empty()) break;
        const Span across = spanOf(box.x, box.w);
        const Span down = spanOf(box.y, box.h);
        if (box.breaks) {
            map->breakBlocks(box.x, box.y, box.w, box.h);
            for (int r = down.first; r <= down.last; ++r) {
                for (int c = across.first; c <= across.last; ++c) {
                    if (cellAt(c, r) == 2) cells[c + r * columns] = 0;
                }
            }
            continue;
        }
        bool expected[kTileCodes] = {};
        for (int r = down.first; r <= down.last; ++r) {
            for (int c = across.first; c <= across.last; ++c)
                expected[cellAt(c, r)] = true;
        }
        bool flags[kTileCodes];
        map->queryTiles(flags, box.x, box.y, box.w, box.h);
        for (int k = 0; k < kTileCodes; ++k) {
            if (flags[k] != expected[k]) {
                fault = describe(box) + " on " + std::to_string(columns) + "x" +
                        std::to_string(rows) + ": flag " + std::to_string(k) +
                        (flags[k] ? " set" : " not set");
                break;
            }
        }
    }

    // Breaking changes only the code-2 cells under its boxes, nothing outside.
    for (int r = 0; r < rows && fault.empty(); ++r) {
        for (int c = 0; c < columns; ++c) {
            if (map->tiles[c][r] != cells[c + r * columns]) {
                fault = "after breaking, cell (" + std::to_string(c) + ", " + std::to_string(r) +
                        ") holds " + std::to_string(map->tiles[c][r]);
                break;
            }
        }
    }

    delete map;
    if (fault.empty() && !obj.objectRegistry.empty()) fault = "the map stayed in the registry";
    platform::filesStop();
    return fault;
}
