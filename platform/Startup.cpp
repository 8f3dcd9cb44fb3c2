// The start-up and shutdown of the platform's shared parts, in the order both
// back ends need: the back buffer and its renderer first (the back end's own),
// then these.
#include <SDL_image.h>

#include "platform/Internal.h"

namespace platform {

void startServices() {
    IMG_Init(IMG_INIT_PNG);
    drawingStart();
    textStart();
}

void stopServices() {
    textStop();
    drawingStop();
    filesStop();
}

} // namespace platform
