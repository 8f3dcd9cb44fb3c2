// Keyboard without a window: the keys a script holds (headless::setKey).
#include "platform/Platform.h"
#include "platform/ReplayDeck.h"
#include "platform/headless/HeadlessState.h"

void readKeyboard(unsigned char* buffer) {
    const bool* keys = platform::headlessState().keys;
    for (int code = 0; code < 256; ++code)
        buffer[code] = keys[code] ? 1 : 0;
    ReplayDeck::instance().keysRead(buffer);
}
