#pragma once

#include "stages/Stage.h"

class Stage2b : public Stage {
  public:
    // Builds the segment's world; it has one entry, so the variant is not used.
    explicit Stage2b(int variant);
};
