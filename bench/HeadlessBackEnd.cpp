/*
 * Drives the bench's scripted game on the headless platform. startScript enables it, seeds its
 * random numbers with a fixed value and hooks each frame's end; stopScript removes the hook and
 * releases the keys.
 */
#include "bench/BackEnd.h"

#include "platform/headless/Headless.h"
#include "tools/harness/HeadlessGame.h"

namespace bench {

bool headlessBackEnd() {
    return true;
}

Main& startGame() {
    return HeadlessGame::start();
}

void startScript(std::function<void()> frameDone) {
    headless::enable();
    headless::seedRandom(1);
    headless::setFrameHook([frameDone](int) { frameDone(); });
}

void frameSeen(int) {
    // The fixed clock moves with the frames by itself.
}

void scriptedKey(int code, bool down) {
    headless::setKey(code, down);
}

void closeGame() {
    headless::closeWindow();
}

void stopScript() {
    headless::setFrameHook({});
    headless::releaseAllKeys();
}

} // namespace bench
