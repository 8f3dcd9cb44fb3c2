// The object registries under the stage's walks: objects that delete
// themselves, their neighbours or others mid-walk, and objects born mid-walk.
// Also the screen position and the overlap rule every object relies on.
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "support/TestWorld.h"
#include "world/Geometry.h"

namespace {

// A world object placed at a chosen slot of a pool, so that the test decides the
// address order. Its memory is zeroed when it is deleted: a walk that still
// calls it afterwards crashes instead of passing quietly.
class Probe : public All {
  public:
    static constexpr int kSlots = 6;
    static constexpr std::size_t kSlotSize = 128;
    static int nextSlot;

    // The slots lie one after another in one block of memory that lives as
    // long as the test program.
    static unsigned char* slotMemory(int index) {
        static unsigned char* const pool = static_cast<unsigned char*>(
            ::operator new (kSlots* kSlotSize, std::align_val_t{alignof(std::max_align_t)}));
        return pool + index * kSlotSize;
    }
    static void* operator new(std::size_t size) {
        if (size > kSlotSize) std::abort();
        return slotMemory(nextSlot);
    }
    static void operator delete(void* memory) { std::memset(memory, 0, kSlotSize); }

    // Creates the probe in the given slot; each update appends its slot to the log.
    static Probe* at(int slot, std::vector<int>& log) {
        nextSlot = slot;
        return new Probe(slot, log);
    }

    Probe(int index, std::vector<int>& log) : index(index), log(log) {}
    void update() override {
        log.push_back(index);
        if (onUpdate) onUpdate();
    }

    int index;
    std::vector<int>& log;
    std::function<void()> onUpdate;
};
int Probe::nextSlot = 0;

class Registry : public testworld::World {
  protected:
    // Four probes in slots 0 to 3, in ascending address order.
    void placeFour() {
        for (int slot = 0; slot < 4; ++slot)
            probes[slot] = Probe::at(slot, log);
    }
    Probe* probes[Probe::kSlots] = {};
    std::vector<int> log;
};

struct DeletionCase {
    int actor;  // the probe whose update deletes
    int victim; // the probe it deletes
    std::vector<int> visited;
};

TEST_F(Registry, AnUpdateMayDeleteItselfItsSuccessorOrAnyOtherObject) {
    const DeletionCase cases[] = {
        {1, 1, {0, 1, 2, 3}}, // itself: the walk has already moved on
        {3, 3, {0, 1, 2, 3}}, // itself, the last in the walk
        {1, 2, {0, 1, 3}},    // the next one: skipped before it is freed
        {2, 0, {0, 1, 2, 3}}, // one already visited
        {0, 3, {0, 1, 2}},    // one further on, not under the cursor
    };
    for (const DeletionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "probe " << c.actor << " deletes " << c.victim);
        log.clear();
        placeFour();
        Probe* victim = probes[c.victim];
        probes[c.actor]->onUpdate = [victim] { delete victim; };
        stage->updateWalk();
        EXPECT_EQ(log, c.visited);
        EXPECT_EQ(obj.objectRegistry.size(), 3u);
        EXPECT_EQ(obj.objectRegistry.count(victim), 0u);
        stage->cleanUp();
    }
}

TEST_F(Registry, AnObjectBornDuringTheWalkIsUpdatedThisFrameOnlyWhenItLiesAheadOfTheCursor) {
    struct Case {
        int newSlot;
        std::vector<int> firstWalk;
        std::vector<int> secondWalk;
    };
    // Probe 2 creates the new probe; the cursor already stands on probe 4.
    const Case cases[] = {
        {1, {0, 2, 4}, {0, 1, 2, 4}},     // behind the creator: waits a frame
        {3, {0, 2, 4}, {0, 2, 3, 4}},     // behind the cursor: waits a frame
        {5, {0, 2, 4, 5}, {0, 2, 4, 5}},  // ahead of the cursor: updated at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "new probe in slot " << c.newSlot);
        log.clear();
        for (int slot : {0, 2, 4})
            probes[slot] = Probe::at(slot, log);
        const int newSlot = c.newSlot;
        std::vector<int>& shared = log;
        probes[2]->onUpdate = [newSlot, &shared] { Probe::at(newSlot, shared); };
        stage->updateWalk();
        EXPECT_EQ(log, c.firstWalk);
        probes[2]->onUpdate = nullptr;
        log.clear();
        stage->updateWalk();
        EXPECT_EQ(log, c.secondWalk);
        stage->cleanUp();
    }
}

TEST_F(Registry, DeletingAfterTheWalkLeavesTheCursorAtTheEnd) {
    placeFour();
    stage->updateWalk();
    ASSERT_TRUE(stage->cursor == obj.objectRegistry.end());
    delete probes[1];
    EXPECT_TRUE(stage->cursor == obj.objectRegistry.end());
    EXPECT_EQ(obj.objectRegistry.size(), 3u);
}

TEST_F(Registry, ScreenPositionTruncatesTowardZero) {
    stage->viewX = 100;
    stage->viewY = -50;
    EXPECT_EQ(screenX(99.3), 0); // 0.7 left of the view's edge
    EXPECT_EQ(screenX(100.7), 0);
    EXPECT_EQ(screenX(132.9), 32);
    EXPECT_EQ(screenX(67.5), -32);
    EXPECT_EQ(screenY(-49.3), 0);
    EXPECT_EQ(screenY(0), 50);
}

TEST(Overlap, BoxesThatOnlyShareAnEdgeDoNotOverlap) {
    EXPECT_FALSE(overlaps(0, 0, 32, 32, 32, 0, 32, 32));
    EXPECT_TRUE(overlaps(0, 0, 32, 32, 31.9, 0, 32, 32));
    EXPECT_FALSE(overlaps(0, 0, 32, 32, 0, 32, 32, 32));
    EXPECT_FALSE(overlaps(0, 0, 32, 32, 32, 32, 32, 32)); // corner
    EXPECT_TRUE(overlaps(0, 0, 32, 32, -31.9, 31.9, 32, 32));
}

} // namespace
