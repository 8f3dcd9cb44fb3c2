// The game reads its data from "data" and starts at the title; its one
// optional argument is a replay file (.dmreplay) to watch first, or, after
// --race, one to race: a new game starts at once with it as a ghost.
#include <cstring>

#include "app/Game.h"
#include "platform/Platform.h"

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--race") == 0) {
        raceReplayFile(argv[2]);
    } else if (argc > 1) {
        watchReplayFile(argv[1]);
    }
    // "Back to the title" in the menu ends the running game as closing the
    // window does, and a fresh one starts at the title in the same window.
    do {
        delete new Game();
    } while (backToTitleAsked() != 0);
    return 0;
}
