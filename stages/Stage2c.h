#pragma once

#include "stages/Stage.h"

class Stage2c : public Stage {
  public:
    // Builds the segment's world; it has one entry, so the variant is not used.
    explicit Stage2c(int variant);
};
