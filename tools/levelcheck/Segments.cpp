// The twelve segments as the game builds them: every stage is built through its
// own set-up (Stage::build), once per entry, and its map, player and enemies are
// read from the registries. Only what the checker adds to the game lives here:
// the room kind, the doors that must lie near an entry, and the hidden rooms.
#include <algorithm>
#include <map>
#include <tuple>

#include "LevelCheck.h"
#include "app/Obj.h"
#include "bosses/Boss2White.h"
#include "enemies/Beam_tank.h"
#include "enemies/Beam_wide.h"
#include "enemies/Flying_beam.h"
#include "enemies/Flying_wheel.h"
#include "enemies/Oni.h"
#include "enemies/SwordMan.h"
#include "enemies/Tackle.h"
#include "enemies/Wheel.h"
#include "player/Player.h"
#include "stages/Stage.h"
#include "world/File.h"
#include "world/Map.h"

namespace levelcheck {

namespace {

// What the checker adds to a segment.
struct Additions {
    RoomKind room;
    std::vector<DoorNear> doorsNear;
    std::vector<std::pair<int, int>> hidden;
};

// clang-format off
const std::map<std::string, Additions> kAdditions = {
    {"1a", {RoomKind::Running,   {{5, 1}},         {{3, 28}, {84, 21}}}},
    {"1b", {RoomKind::Running,   {{5, 0}},         {{3, 22}}}},
    {"1c", {RoomKind::StoneToad, {},               {}}},
    {"2a", {RoomKind::Running,   {{6, 1}},         {{83, 6}}}},
    {"2b", {RoomKind::Running,   {{5, 0}},         {}}},
    {"2c", {RoomKind::DuskCrow,  {},               {}}},
    {"3a", {RoomKind::Running,   {{5, 1}},         {{77, 23}, {25, 37}}}},
    {"3b", {RoomKind::Running,   {{5, 0}, {6, 1}}, {{120, 14}}}},
    {"3c", {RoomKind::Running,   {{5, 0}},         {{10, 28}}}},
    {"3d", {RoomKind::WhiteCrow, {},               {}}},
    {"4a", {RoomKind::Running,   {},               {{6, 9}}}},
    {"4b", {RoomKind::Beast,     {},               {}}},
};
// clang-format on

// The map file a handle was opened from, with forward slashes.
std::string mapFileOf(int handle) {
    for (int i = 0; i < kMapFileCount; ++i) {
        if (obj.services.file->mapHandles[i] != handle) continue;
        std::string path = File::mapPath(i);
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }
    return "";
}

// Reads the placed enemies of the world just built into the segment.
void readEnemies(Segment& s) {
    for (Enemy* e : obj.enemyRegistry) {
        if (dynamic_cast<Tackle*>(e) != nullptr) {
            s.walkers.push_back({WalkerKind::Tackle, e->x, e->y});
        } else if (dynamic_cast<Oni*>(e) != nullptr) {
            s.walkers.push_back({WalkerKind::Oni, e->x, e->y});
        } else if (dynamic_cast<Beam_tank*>(e) != nullptr) {
            s.walkers.push_back({WalkerKind::BeamTank, e->x, e->y});
        } else if (dynamic_cast<SwordMan*>(e) != nullptr) {
            s.lanes.push_back({LaneKind::SwordMan, e->x, e->y});
        } else if (dynamic_cast<Flying_beam*>(e) != nullptr) {
            s.lanes.push_back({LaneKind::FlyingBeam, e->x, e->y});
        } else if (dynamic_cast<Beam_wide*>(e) != nullptr) {
            s.lanes.push_back({LaneKind::BeamWide, e->x, e->y});
        } else if (const ::Wheel* w = dynamic_cast<::Wheel*>(e)) {
            // Wheels sharing one circle are one circle to check.
            const levelcheck::Wheel circle{w->centerX, w->centerY, w->radius};
            const bool known =
                std::any_of(s.wheels.begin(), s.wheels.end(), [&](const levelcheck::Wheel& o) {
                    return o.centerX == circle.centerX && o.centerY == circle.centerY &&
                           o.radius == circle.radius;
                });
            if (!known) s.wheels.push_back(circle);
        } else if (dynamic_cast<Flying_wheel*>(e) != nullptr) {
            s.flyingWheels.push_back({e->x, e->y});
        } else if (dynamic_cast<Boss2White*>(e) != nullptr) {
            s.bossX = e->x;
            s.bossY = e->y;
        }
    }
    // The registry is in address order, which differs between runs; the
    // report lists placements from left to right.
    auto byPlace = [](const auto& a, const auto& b) {
        return std::tie(a.x, a.y) < std::tie(b.x, b.y);
    };
    std::sort(s.walkers.begin(), s.walkers.end(), byPlace);
    std::sort(s.lanes.begin(), s.lanes.end(), byPlace);
    std::sort(s.flyingWheels.begin(), s.flyingWheels.end(), byPlace);
    std::sort(s.wheels.begin(), s.wheels.end(), [](const auto& a, const auto& b) {
        return std::tie(a.centerX, a.centerY, a.radius) < std::tie(b.centerX, b.centerY, b.radius);
    });
}

Segment buildSegment(StageId id) {
    Segment s{};
    s.name = stageName(id);
    const StageRules& rules = stageRules(id);
    for (int entry = 0; entry < stageEntries(id); ++entry) {
        Stage* stage = Stage::build(id, entry);
        const Player& player = *obj.currentPlayer;
        s.starts.push_back({player.x, player.y, player.facingRight});
        if (entry == 0) {
            const Map& map = *obj.currentMap;
            s.file = mapFileOf(map.fileHandle);
            s.columns = map.columns;
            s.rows = map.rows;
            readEnemies(s);
        }
        stage->cleanUp();
        delete stage;
    }
    // A boss room is left when its boss falls, not through a door: it maps no
    // door tile.
    for (const StageRules::Exit& exit : rules.exits) {
        if (exit.code != 0 && !rules.bossRoom) s.doors.push_back(exit.code);
    }
    s.fallLine = rules.fallLine.active;
    s.fallY = rules.fallLine.y;
    const Additions& added = kAdditions.at(s.name);
    s.room = added.room;
    s.doorsNear = added.doorsNear;
    s.hidden = added.hidden;
    return s;
}

} // namespace

const std::vector<Segment>& segments() {
    static const std::vector<Segment> all = [] {
        startServices();
        std::vector<Segment> built;
        for (int id = 0; id < kStageCount; ++id)
            built.push_back(buildSegment(static_cast<StageId>(id)));
        return built;
    }();
    return all;
}

const Segment* findSegment(const std::string& name) {
    for (const Segment& segment : segments()) {
        if (segment.name == name) return &segment;
    }
    return nullptr;
}

} // namespace levelcheck
