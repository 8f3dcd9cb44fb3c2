// The C library's rand() and srand() in every build: the GNU C library's
// sequence (see GlibcRandom.h) computed here, so that the first boss draws the
// same numbers on the desktop, in the browser and on Windows, and so that a
// replay can say where the generator stood in one form every build reads.
// Defined in the program, they take the place of the C library's own at link
// time.
#include <cstdlib>

#include "platform/GlibcRandom.h"

GlibcRandom& libraryRandom() {
    static GlibcRandom& random = *new GlibcRandom(1);
    return random;
}

extern "C" int rand(void) {
    return libraryRandom().next();
}

extern "C" void srand(unsigned seed) {
    libraryRandom().reseed(seed);
}
