/*
 * Opens the map files and enters itself in the service table.
 */
#include "world/File.h"

#include "app/Obj.h"
#include "platform/Platform.h"

namespace {

// Same order as MapFile, whose values index it: MAP_2A is 3, the fourth path.
const char* const kPaths[kMapFileCount] = {
    "data\\map1a.txt", "data\\map1b.txt", "data\\map1c.txt", "data\\map2a.txt",
    "data\\map2b.txt", "data\\map2c.txt", "data\\map3a.txt", "data\\map3b.txt",
    "data\\map3c.txt", "data\\map3d.txt", "data\\map4a.txt", "data\\map4b.txt",
};

} // namespace

File::File() {
    obj.services.file = this;
    for (int i = 0; i < kMapFileCount; ++i)
        mapHandles[i] = openFileForRead(kPaths[i], 0);
}

const char* File::mapPath(int index) {
    return kPaths[index];
}

File::~File() {
    // A later File may have taken the entry, which then stays.
    if (obj.services.file == this) obj.services.file = nullptr;
}
