// The page and the Windows build send no runs: the title has no entry for it.
#include "platform/sdl/BoardSender.h"

std::unique_ptr<BoardSender> BoardSender::make() {
    return nullptr;
}
