#pragma once

#include "stages/Stage.h"

class Stage3c : public Stage {
  public:
    // Builds the segment's world; it has one entry, so the variant is not used.
    explicit Stage3c(int variant);
};
