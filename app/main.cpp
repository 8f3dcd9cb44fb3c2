// The game takes no command line: it reads its data from "data" and starts at
// the title.
#include "app/Game.h"
#include "platform/Platform.h"

int main(int, char**) {
    // "Back to the title" in the menu ends the running game as closing the
    // window does, and a fresh one starts at the title in the same window.
    do {
        delete new Game();
    } while (backToTitleAsked() != 0);
    return 0;
}
