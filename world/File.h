// Opens the twelve map files at start; every stage builds its map from one of
// these handles.
#pragma once

constexpr int kMapFileCount = 12;

// Index of each segment's map file in File::mapHandles.
// clang-format off
enum MapFile {
    MAP_1A, MAP_1B, MAP_1C, MAP_2A, MAP_2B, MAP_2C,
    MAP_3A, MAP_3B, MAP_3C, MAP_3D, MAP_4A, MAP_4B,
};
// clang-format on

class File {
  public:
    File();
    // Leaves the service table.
    ~File();
    int mapHandles[kMapFileCount];

    // The path of one map file, as the game opens it (backslashes included).
    static const char* mapPath(int index);
};
