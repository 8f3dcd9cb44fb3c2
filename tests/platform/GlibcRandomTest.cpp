// The web build's rand() must give the desktop's (the GNU C library's)
// sequence for every seed, so that recorded keys play the same last boss on
// every build: compared here with this machine's own rand().
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/GlibcRandom.h"

TEST(GlibcRandom, GivesTheCLibrarysSequenceForEverySeed) {
    // 0 (taken as 1), small seeds, seeds that are negative as 32-bit words and
    // the largest ones.
    for (const uint32_t seed : {0u, 1u, 2u, 42u, 12345u, 2147483646u, 2147483647u, 2147483648u,
                                3000000000u, 4294967295u}) {
        std::srand(seed);
        GlibcRandom ours(seed);
        for (int i = 0; i < 5000; ++i) {
            const int expected = std::rand();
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
    std::srand(1);
    EXPECT_EQ(unseeded.next(), std::rand());
}
