// The C library's rand() and srand() of the browser build: the GNU C library's
// sequence (see platform/GlibcRandom.h) in place of the one the browser
// build's C library has, so that the last boss draws the same numbers as on the
// desktop. Defined here, they take the place of the C library's own at link
// time.
#include <cstdlib>

#include "platform/GlibcRandom.h"

namespace {

GlibcRandom& generator() {
    static GlibcRandom random(1);
    return random;
}

} // namespace

extern "C" int rand(void) {
    return generator().next();
}

extern "C" void srand(unsigned seed) {
    generator().reseed(seed);
}
