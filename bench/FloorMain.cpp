// The bare program the bench compares the game's start-up and memory with: it
// opens the window the game opens, with the same renderer and back buffer,
// shows one frame (or `frames` frames) and ends.
//
//   duskmarrow-bench-floor [window|headless] [frames]
#include <cstdlib>
#include <cstring>

#include "bench/BareWindow.h"

int main(int argc, char** argv) {
    const bool headless = argc > 1 && std::strcmp(argv[1], "headless") == 0;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 1;
    bench::BareWindow window(headless);
    for (int i = 0; i < frames; ++i)
        window.present();
    return 0;
}
