// A game file using what the game may use: the platform's operations, and the
// headless back end's controls a tool needs. It builds.
#include "platform/Platform.h"
#include "platform/headless/Headless.h"

int probe() { return nowMilliseconds() + headless::presentedFrames(); }
