#pragma once

#include "stages/Stage.h"

class Stage3b : public Stage {
  public:
    // Builds the segment's world; variant 1 enters at the far end (way back).
    explicit Stage3b(int variant);
};
