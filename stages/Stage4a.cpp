#include "stages/Stage4a.h"

#include "enemies/Tackle.h"
#include "player/Player.h"
#include "world/File.h"
#include "world/Map.h"

Stage4a::Stage4a(int) : Stage(STAGE_4A) {
    new Map(obj.services.file->mapHandles[MAP_4A], 164, 28);
    new Player(512, 384, true);
    new Tackle(3136, 512, -1);
}
