// Every build's rand() gives the GNU C library's sequence for every seed, so
// that recorded keys play the same first boss on every build: compared here
// with this machine's own C library (random(), which is what its rand()
// returns; the program's rand() is GlibcRandom itself). A replay keeps where
// the generator stood in one form that every build reads, and replays of an
// earlier version kept the C library's own state array, which still reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/GlibcRandom.h"

TEST(GlibcRandom, GivesTheCLibrarysSequenceForEverySeed) {
    // 0 (taken as 1), small seeds, seeds that are negative as 32-bit words and
    // the largest ones.
    for (const uint32_t seed : {0u, 1u, 2u, 42u, 12345u, 2147483646u, 2147483647u, 2147483648u,
                                3000000000u, 4294967295u}) {
        srandom(seed);
        GlibcRandom ours(seed);
        for (int i = 0; i < 5000; ++i) {
            const long expected = random();
            ASSERT_EQ(ours.next(), expected) << "seed " << seed << ", draw " << i;
        }
    }
}

TEST(GlibcRandom, ReseedingStartsTheSequenceAgain) {
    GlibcRandom random(7);
    const int first = random.next();
    const int second = random.next();
    random.reseed(7);
    EXPECT_EQ(random.next(), first);
    EXPECT_EQ(random.next(), second);
    GlibcRandom unseeded;
    srandom(1);
    EXPECT_EQ(unseeded.next(), ::random());
}

TEST(GlibcRandom, AStateSetGoesOnWithTheSameNumbersAndAWrongOneChangesNothing) {
    for (const int drawn : {0, 1, 30, 33, 34, 1000}) {
        GlibcRandom played(99);
        for (int i = 0; i < drawn; ++i)
            played.next();
        GlibcRandom restored(5);
        ASSERT_TRUE(restored.setState(played.state())) << drawn;
        EXPECT_EQ(restored.state(), played.state());
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(restored.next(), played.next()) << drawn << " drawn, then " << i;
    }
    GlibcRandom kept(3);
    const std::vector<uint8_t> before = kept.state();
    EXPECT_FALSE(kept.setState(std::vector<uint8_t>(GlibcRandom::kStateBytes - 1, 7)));
    EXPECT_FALSE(kept.setState({}));
    EXPECT_EQ(kept.state(), before);
}

TEST(GlibcRandom, TheCLibrarysOwnStateArrayReadsAsTheSameState) {
    // The state array as the C library leaves it after each number of draws
    // (its rear pointer anywhere in its 31 words).
    static char array[128];
    static char scratch[128];
    for (const int drawn : {0, 1, 2, 27, 28, 30, 31, 45, 310, 1001}) {
        initstate(77, array, sizeof array);
        GlibcRandom ours(77);
        for (int i = 0; i < drawn; ++i) {
            random();
            ours.next();
        }
        // Leaving the array for another writes its rear pointer into it.
        char* left = initstate(1, scratch, sizeof scratch);
        ASSERT_EQ(left, array);
        const std::vector<uint8_t> kept(array, array + sizeof array);
        EXPECT_EQ(GlibcRandom::fromLibraryArray(kept), ours.state()) << drawn << " drawn";
    }
    EXPECT_TRUE(GlibcRandom::fromLibraryArray(std::vector<uint8_t>(64, 0)).empty());
    std::vector<uint8_t> badPointer(128, 0);
    badPointer[0] = 5 * 31 + 3; // a rear pointer past the array
    EXPECT_TRUE(GlibcRandom::fromLibraryArray(badPointer).empty());
}
