// A game file that reaches for the platform's own state: it must not build.
#include "platform/State.h"

int probe() { return platform::state().paused ? 1 : 0; }
