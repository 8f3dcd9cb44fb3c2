#pragma once

#include "stages/Stage.h"

class Stage3d : public Stage {
  public:
    // Runs the whole segment; it has one entry, so the variant is not used.
    explicit Stage3d(int variant);
};
