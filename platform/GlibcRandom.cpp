#include "platform/GlibcRandom.h"

void GlibcRandom::reseed(uint32_t seed) {
    int32_t word = static_cast<int32_t>(seed == 0 ? 1 : seed);
    words_[0] = static_cast<uint32_t>(word);
    for (int i = 1; i < 31; ++i) {
        // word * 16807 modulo 2^31 - 1, where 2^31 - 1 = 16807 * 127773 + 2836.
        const int32_t high = word / 127773;
        const int32_t low = word % 127773;
        word = 16807 * low - 2836 * high;
        if (word < 0) word += 2147483647;
        words_[i] = static_cast<uint32_t>(word);
    }
    for (int i = 31; i < kWords; ++i)
        words_[i] = words_[i - 31];
    index_ = 0;
    for (int i = 0; i < 310; ++i)
        next();
}

int GlibcRandom::next() {
    // In a ring of 34, the word 31 places back sits 3 places ahead, and the one
    // 3 places back sits 31 places ahead.
    const uint32_t sum = words_[(index_ + 3) % kWords] + words_[(index_ + 31) % kWords];
    words_[index_] = sum;
    index_ = (index_ + 1) % kWords;
    return static_cast<int>(sum >> 1);
}
