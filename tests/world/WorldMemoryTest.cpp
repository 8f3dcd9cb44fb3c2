// World objects keep the order they were made in, in the stage's walks, however
// much is made and freed while an old object lives: past the end of the memory
// the first ones came from, and past many more after it.
#include <deque>
#include <functional>
#include <vector>

#include "support/TestWorld.h"
#include "world/WorldMemory.h"

namespace {

// A world object that notes its number when updated, about a shot's size.
class Numbered : public All {
  public:
    Numbered(int number, std::vector<int>& log) : number(number), log(log) {}
    void update() override {
        log.push_back(number);
        if (onUpdate) onUpdate();
    }

    int number;
    std::vector<int>& log;
    std::function<void()> onUpdate;
};

// Regions of 64 KiB: a few hundred of these objects fill one.
constexpr std::size_t kRegion = std::size_t{64} << 10;

class WorldMemoryTest : public testworld::World {
  protected:
    void SetUp() override {
        WorldMemory::setRegionSizeForTests(kRegion);
        World::SetUp();
    }
    void TearDown() override {
        World::TearDown();
        WorldMemory::setRegionSizeForTests(0);
    }
};

TEST_F(WorldMemoryTest, ObjectsAreWalkedInCreationOrderFarPastTheFirstRegion) {
    struct Case {
        const char* name;
        bool freeBeforeMaking; // else a new object is made before the oldest is freed
        int together;          // short-lived objects alive at once
    };
    // Lifetimes that overlap leave no region empty; the others empty the
    // region being cut from, which is then cut again from its start.
    const Case cases[] = {{"overlapping lifetimes", false, 6}, {"one at a time", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> log;
        // Lives all along, in the first region, as the map and the player do.
        Numbered* elder = new Numbered(0, log);
        std::deque<Numbered*> young;
        int made = 0;
        // Thirty regions' worth of objects, a walk every few hundred.
        const int total = static_cast<int>(30 * kRegion / sizeof(Numbered));
        for (int step = 1; step <= total; ++step) {
            if (c.freeBeforeMaking && static_cast<int>(young.size()) == c.together) {
                delete young.front();
                young.pop_front();
            }
            young.push_back(new Numbered(++made, log));
            if (static_cast<int>(young.size()) > c.together) {
                delete young.front();
                young.pop_front();
            }
            if (step % 500 != 0 && step != total) continue;
            std::vector<int> expected{0};
            for (const Numbered* object : young)
                expected.push_back(object->number);
            log.clear();
            stage->updateWalk();
            ASSERT_EQ(log, expected) << "after " << step << " objects";
            // Emptied regions are given back: the elder's, the one being cut
            // from and at most one on its way out.
            ASSERT_LE(WorldMemory::regions(), 3u) << "after " << step << " objects";
        }
        // One made during the walk by the elder still comes after every other.
        log.clear();
        elder->onUpdate = [&] { new Numbered(++made, log); };
        stage->updateWalk();
        EXPECT_EQ(log.size(), young.size() + 2);
        EXPECT_EQ(log.back(), made) << "the newest object waited a frame";
        stage->cleanUp();
        EXPECT_EQ(WorldMemory::alive(), 0u);
    }
}

} // namespace
