#pragma once

#include "stages/Stage.h"

class Stage2b : public Stage {
  public:
    // Runs the whole segment; variant 1 enters at the far end (way back).
    explicit Stage2b(int variant);
};
