#pragma once

#include "stages/Stage.h"

class Stage4b : public Stage {
  public:
    // Builds the segment's world; it has one entry, so the variant is not used.
    explicit Stage4b(int variant);
};
