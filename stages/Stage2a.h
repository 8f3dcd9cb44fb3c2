#pragma once

#include "stages/Stage.h"

class Stage2a : public Stage {
  public:
    // Builds the segment's world; variant 1 enters at the far end (way back).
    explicit Stage2a(int variant);
};
