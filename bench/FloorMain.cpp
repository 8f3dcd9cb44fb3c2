// The bare program the bench compares the game's start-up and memory with: it
// opens the window the game opens, with the same renderer and back buffer,
// shows one frame and ends.
//
//   duskmarrow-bench-floor [window|headless]
#include <cstring>

#include "bench/BareWindow.h"

int main(int argc, char** argv) {
    const bool headless = argc > 1 && std::strcmp(argv[1], "headless") == 0;
    bench::BareWindow window(headless);
    window.present();
    return 0;
}
