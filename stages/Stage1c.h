#pragma once

#include "stages/Stage.h"

class Stage1c : public Stage {
  public:
    // Runs the whole segment; variant 1 enters at the far end (way back).
    explicit Stage1c(int variant);
};
