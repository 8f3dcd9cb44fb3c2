#pragma once

#include "stages/Stage.h"

class Stage4b : public Stage {
  public:
    // Runs the whole segment; variant 1 enters at the far end (way back).
    explicit Stage4b(int variant);
};
