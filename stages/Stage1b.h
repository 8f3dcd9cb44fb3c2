#pragma once

#include "stages/Stage.h"

class Stage1b : public Stage {
  public:
    // Runs the whole segment; variant 1 enters at the far end (way back).
    explicit Stage1b(int variant);
};
