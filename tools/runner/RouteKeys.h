// The route's recorded keys (tests/route/*.keys) played leg by leg, as the
// route test plays them: Z on the title's fifth frame, then each leg's keys by
// the frame of the segment it runs in. Nothing else: no life is given back.
// A second into the ending picture the window is closed.
#pragma once

#include <string>
#include <vector>

#include "tools/bot/Route.h"

class RouteKeys {
  public:
    // False with the reason when a leg's file is missing or malformed.
    bool load(const std::string& folder, std::string& error);
    // Called after every frame shown: holds the keys for the next refresh.
    void onFrame();

  private:
    std::vector<route::Recording> legs_;
    int leg_ = -1;
    int titleFrames_ = 0;
    int endingFrames_ = 0;
};
