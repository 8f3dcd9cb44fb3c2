#pragma once

#include "stages/Stage.h"

class Stage4a : public Stage {
  public:
    // Builds the segment's world; it has one entry, so the variant is not used.
    explicit Stage4a(int variant);
};
