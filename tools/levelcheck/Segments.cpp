// The twelve segments as the stage set-ups build them: map sizes, player starts,
// placed enemies, the doors each stage maps, fall lines and room kinds. The
// numbers are those of stages/Stage*.cpp.
#include "LevelCheck.h"

namespace levelcheck {

namespace {

using W = WalkerKind;
using L = LaneKind;

std::vector<Segment> buildSegments() {
    std::vector<Segment> all;
    Segment s;

    // The Dusk Wood.
    s = Segment{"1a", "data/map1a.txt", 88, 39, {}, {}, {}, {}, {}, {5}, {}, false,
                0,    RoomKind::Running};
    s.starts = {{512, 896, true}, {2432, 768, false}};
    s.walkers = {{W::Tackle, 1216, 896}};
    s.wheels = {{1824, 512, 16}, {1984, 512, 16}};
    s.doorsNear = {{5, 1}};
    s.hidden = {{3, 28}, {84, 21}};
    all.push_back(s);

    s = Segment{"1b", "data/map1b.txt", 100, 39, {}, {}, {}, {}, {}, {5, 6}, {}, false,
                0,    RoomKind::Running};
    s.starts = {{416, 704, true}};
    s.walkers = {{W::Tackle, 1600, 768}, {W::Tackle, 1856, 800}};
    s.wheels = {{2848, 640, 0}, {2688, 544, 0}};
    s.doorsNear = {{5, 0}};
    s.hidden = {{3, 22}};
    all.push_back(s);

    s = Segment{"1c", "data/map1c.txt",   20, 20, {}, {}, {}, {}, {}, {}, {}, false,
                0,    RoomKind::StoneToad};
    s.starts = {{64, 576, true}};
    all.push_back(s);

    // The Hollow.
    s = Segment{"2a", "data/map2a.txt", 100, 30, {}, {}, {}, {}, {}, {6}, {}, true,
                928,  RoomKind::Running};
    s.starts = {{352, 608, true}, {2816, 576, true}};
    s.walkers = {{W::Tackle, 800, 576}, {W::Tackle, 1088, 512}, {W::Oni, 1888, 384}};
    s.wheels = {
        {1568, 640, 64}, {1568, 640, 64}, {2336, 704, 32}, {2432, 672, 32}, {2528, 640, 32}};
    s.doorsNear = {{6, 1}};
    s.hidden = {{83, 6}};
    all.push_back(s);

    s = Segment{"2b", "data/map2b.txt", 160, 30, {}, {}, {}, {}, {}, {5, 6}, {}, true,
                928,  RoomKind::Running};
    s.starts = {{352, 416, true}};
    s.walkers = {
        {W::Oni, 864, 416}, {W::Tackle, 1408, 512}, {W::Oni, 1568, 512}, {W::Tackle, 1664, 512}};
    s.lanes = {{L::FlyingBeam, 2592, 288}, {L::FlyingBeam, 3456, 416}};
    s.doorsNear = {{5, 0}};
    all.push_back(s);

    s = Segment{"2c", "data/map2c.txt",  20, 17, {}, {}, {}, {}, {}, {}, {}, true,
                448,  RoomKind::DuskCrow};
    s.starts = {{128, 352, true}};
    all.push_back(s);

    // The Marrow Vaults.
    s = Segment{"3a", "data/map3a.txt", 100, 50, {}, {}, {}, {}, {}, {5}, {}, false,
                0,    RoomKind::Running};
    s.starts = {{416, 448, true}, {1216, 1184, true}};
    s.walkers = {{W::Oni, 960, 736},        {W::Tackle, 1376, 736},    {W::BeamTank, 2208, 384},
                 {W::BeamTank, 2432, 352},  {W::BeamTank, 1920, 1248}, {W::BeamTank, 1920, 1184},
                 {W::BeamTank, 1920, 1120}, {W::BeamTank, 1920, 1056}};
    s.lanes = {{L::FlyingBeam, 1440, 1184}};
    s.doorsNear = {{5, 1}};
    s.hidden = {{77, 23}, {25, 37}};
    all.push_back(s);

    s = Segment{"3b", "data/map3b.txt", 126, 26, {}, {}, {}, {}, {}, {5, 6}, {}, true,
                768,  RoomKind::Running};
    s.starts = {{672, 384, true}, {3360, 448, false}};
    s.walkers = {{W::Tackle, 1088, 384}, {W::Tackle, 1792, 512}, {W::Tackle, 1696, 512}};
    s.flyingWheels = {{1312, 320}, {1568, 288}};
    s.lanes = {{L::SwordMan, 2624, 416}};
    s.doorsNear = {{5, 0}, {6, 1}};
    s.hidden = {{120, 14}};
    all.push_back(s);

    s = Segment{"3c", "data/map3c.txt", 67, 35, {}, {}, {}, {}, {}, {5, 6}, {}, true,
                1056, RoomKind::Running};
    s.starts = {{416, 448, true}};
    s.walkers = {{W::BeamTank, 1568, 352}, {W::BeamTank, 1472, 352}};
    s.wheels = {{932, 324, 32}, {1060, 324, 32}};
    s.flyingWheels = {{1536, 736}, {1504, 800}, {1472, 864}};
    s.lanes = {{L::BeamWide, 800, 800}, {L::BeamWide, 1120, 800}};
    s.doorsNear = {{5, 0}};
    s.hidden = {{10, 28}};
    all.push_back(s);

    s = Segment{"3d", "data/map3d.txt",   20, 20, {}, {}, {}, {}, {}, {}, {}, false,
                0,    RoomKind::WhiteCrow};
    s.starts = {{64, 576, true}};
    s.bossX = 284;
    s.bossY = 300;
    all.push_back(s);

    // The Heart.
    s = Segment{"4a", "data/map4a.txt", 164, 28, {}, {}, {}, {}, {}, {5}, {}, true,
                832,  RoomKind::Running};
    s.starts = {{512, 384, true}};
    s.walkers = {{W::Tackle, 3136, 512}};
    s.hidden = {{6, 9}};
    all.push_back(s);

    s = Segment{"4b", "data/map4b.txt", 20, 20, {}, {}, {}, {}, {}, {}, {}, false,
                0,    RoomKind::Beast};
    s.starts = {{64, 576, true}};
    all.push_back(s);

    return all;
}

} // namespace

const std::vector<Segment>& segments() {
    static const std::vector<Segment> all = buildSegments();
    return all;
}

const Segment* findSegment(const std::string& name) {
    for (const Segment& segment : segments()) {
        if (segment.name == name) return &segment;
    }
    return nullptr;
}

} // namespace levelcheck
