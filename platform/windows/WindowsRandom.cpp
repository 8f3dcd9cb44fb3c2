// The C library's rand() and srand() of the Windows build, and the copy of
// their state a replay carries. msvcrt's rand() is another generator; these
// give the GNU C library's sequence (see platform/GlibcRandom.h), so that the
// first boss, which draws from rand(), plays the same on Windows as on Linux.
//
// A replay keeps the state of rand() as the GNU C library keeps it when another
// state is swapped in (platform/Clock.cpp): one word saying where the generator
// stands, then its 31 words. The generator here is kept in that same form, so
// that a replay recorded on Linux starts the same numbers here, and one
// recorded here on Linux.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Internal.h"

namespace {

constexpr int kDegree = 31;    // words in the state
constexpr int kSeparation = 3; // the front word runs this far ahead of the rear one
constexpr int32_t kKinds = 5;  // the GNU C library's generator kinds...
constexpr int32_t kKind = 3;   // ...of which rand()'s is this one
constexpr size_t kStateBytes = 4 * (1 + kDegree);

class LibraryGenerator {
  public:
    LibraryGenerator() { seed(1); }

    void seed(unsigned value) {
        if (value == 0) value = 1;
        words_[0] = static_cast<int32_t>(value);
        // word * 16807 modulo 2^31 - 1, in Schrage's form, from the seed as a
        // 64-bit long (as the GNU C library computes it on 64-bit Linux).
        int64_t word = value;
        for (int i = 1; i < kDegree; ++i) {
            const int64_t high = word / 127773;
            const int64_t low = word % 127773;
            word = 16807 * low - 2836 * high;
            if (word < 0) word += 2147483647;
            words_[i] = static_cast<int32_t>(word);
        }
        rear_ = 0;
        for (int i = 0; i < 10 * kDegree; ++i)
            next();
    }

    int next() {
        const int front = (rear_ + kSeparation) % kDegree;
        const uint32_t sum =
            static_cast<uint32_t>(words_[front]) + static_cast<uint32_t>(words_[rear_]);
        words_[front] = static_cast<int32_t>(sum);
        rear_ = (rear_ + 1) % kDegree;
        return static_cast<int>(sum >> 1);
    }

    std::vector<uint8_t> save() const {
        std::vector<uint8_t> state(kStateBytes);
        const int32_t where = kKinds * rear_ + kKind;
        std::memcpy(state.data(), &where, 4);
        std::memcpy(state.data() + 4, words_, sizeof words_);
        return state;
    }

    bool restore(const std::vector<uint8_t>& state) {
        if (state.size() != kStateBytes) return false;
        int32_t where = 0;
        std::memcpy(&where, state.data(), 4);
        if (where < 0 || where % kKinds != kKind || where / kKinds >= kDegree) return false;
        rear_ = where / kKinds;
        std::memcpy(words_, state.data() + 4, sizeof words_);
        return true;
    }

  private:
    int32_t words_[kDegree] = {};
    int rear_ = 0; // the word added to the front one at the next draw
};

LibraryGenerator& generator() {
    static LibraryGenerator library;
    return library;
}

} // namespace

extern "C" int rand(void) {
    return generator().next();
}

extern "C" void srand(unsigned seed) {
    generator().seed(seed);
}

namespace platform {

std::vector<uint8_t> libraryRandomState() {
    return generator().save();
}

bool setLibraryRandomState(const std::vector<uint8_t>& state) {
    return generator().restore(state);
}

} // namespace platform
