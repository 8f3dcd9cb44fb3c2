#pragma once

#include "stages/Stage.h"

class Stage1c : public Stage {
  public:
    // Builds the segment's world; it has one entry, so the variant is not used.
    explicit Stage1c(int variant);
};
