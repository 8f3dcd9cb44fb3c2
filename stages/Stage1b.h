#pragma once

#include "stages/Stage.h"

class Stage1b : public Stage {
  public:
    // Builds the segment's world; it has one entry, so the variant is not used.
    explicit Stage1b(int variant);
};
