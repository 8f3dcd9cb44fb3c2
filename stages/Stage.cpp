#include "stages/Stage.h"

Stage::Stage() : cursor(obj.objectRegistry.end()) {}

Stage::~Stage() {
    // Nothing may reach a finished stage through the shared pointer.
    if (obj.currentStage == this) obj.currentStage = nullptr;
}
