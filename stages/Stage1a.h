#pragma once

#include "stages/Stage.h"

class Stage1a : public Stage {
  public:
    // Runs the whole segment; variant 1 enters at the far end (way back).
    explicit Stage1a(int variant);
};
