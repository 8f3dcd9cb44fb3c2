// The sequence the GNU C library's rand() gives for a seed, computed here so
// that a build on another C library (the web build) draws the same numbers:
// the first boss (bosses/Boss1.cpp) draws from rand(), and recorded keys must
// play the same game on every build.
//
// The generator is an additive lagged Fibonacci one: the seed spreads into 31
// words by a multiplicative step (16807 modulo 2^31 - 1, in Schrage's form,
// which keeps every product within 32 bits), three more words repeat the first
// ones, and from then on each word is the sum of the words 31 and 3 places
// back, modulo 2^32. The first 310 sums are thrown away; rand() returns each
// later one shifted right by one bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class GlibcRandom {
  public:
    explicit GlibcRandom(uint32_t seed = 1) { reseed(seed); }
    // As srand(seed): a seed of 0 counts as 1.
    void reseed(uint32_t seed);
    // As rand(): from 0 to 2^31 - 1.
    int next();

    // Where the generator stands, in one form for every build: the last 31
    // words of the sequence, oldest first, each four bytes, least significant
    // first. Setting it puts the generator exactly there; false (and nothing
    // changed) for anything that is not such a state.
    static constexpr size_t kStateBytes = 31 * 4;
    std::vector<uint8_t> state() const;
    bool setState(const std::vector<uint8_t>& state);
    // The same state from the GNU C library's own 128-byte state array (a word
    // for the position of its rear pointer, then its 31 words), as replays of
    // an earlier version kept it; empty when it is not one.
    static std::vector<uint8_t> fromLibraryArray(const std::vector<uint8_t>& array);

  private:
    static constexpr int kWords = 34;
    uint32_t words_[kWords] = {}; // the last 34 words, as a ring
    int index_ = 0;               // where the next word goes in the ring
};

// The generator behind rand() and srand() (LibraryRandom.cpp).
GlibcRandom& libraryRandom();
