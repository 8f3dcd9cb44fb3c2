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

namespace {

uint32_t readWord(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

void writeWord(std::vector<uint8_t>& bytes, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(word >> shift));
}

} // namespace

std::vector<uint8_t> GlibcRandom::state() const {
    // The ring holds the last 34 words with the oldest where the next goes;
    // the 31 the sequence still reads start three places on.
    std::vector<uint8_t> bytes;
    for (int k = 0; k < 31; ++k)
        writeWord(bytes, words_[(index_ + 3 + k) % kWords]);
    return bytes;
}

bool GlibcRandom::setState(const std::vector<uint8_t>& state) {
    if (state.size() != kStateBytes) return false;
    for (int k = 0; k < 3; ++k)
        words_[k] = 0; // older than the sequence reads
    for (int k = 0; k < 31; ++k)
        words_[3 + k] = readWord(state, static_cast<size_t>(k) * 4);
    index_ = 0;
    return true;
}

std::vector<uint8_t> GlibcRandom::fromLibraryArray(const std::vector<uint8_t>& array) {
    // The first word is 5 times the rear pointer's place plus the generator's
    // type (3); the front pointer, three places on, holds the oldest word.
    if (array.size() != 4 + kStateBytes) return {};
    const uint32_t info = readWord(array, 0);
    if (info % 5 != 3 || info / 5 >= 31) return {};
    const uint32_t oldest = (info / 5 + 3) % 31;
    std::vector<uint8_t> bytes;
    for (uint32_t k = 0; k < 31; ++k)
        writeWord(bytes, readWord(array, 4 + 4 * ((oldest + k) % 31)));
    return bytes;
}
