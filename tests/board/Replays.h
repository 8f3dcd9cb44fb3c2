// The replays the board's tests send: the route's whole game recorded by the
// runner, the same game cut short, and copies whose header says something
// else (a slower pace, a practice game, other game data), all made once per
// test program in a scratch folder.
#pragma once

#include <functional>
#include <string>

#include "platform/ReplayFile.h"

class Replays {
  public:
    static const Replays& get();

    std::string route;    // the route's game, 3:31.30
    std::string cutShort; // the route's first 2000 frames

    // A copy of the bytes with its header changed.
    static std::string changed(const std::string& bytes,
                               const std::function<void(ReplayFile&)>& change);
    // The route's first `frames` frames, recorded by the runner.
    static std::string recordRoute(long frames);
    // What `duskmarrow-headless --verify` says of the bytes: its exit status,
    // its standard output and the first line of its standard error.
    struct Said {
        int status = -1;
        std::string out;
        std::string err;
    };
    static Said verify(const std::string& bytes);

  private:
    Replays();
};
