// The game takes no command line: it reads its data from "data" and starts at
// the title.
#include "app/Game.h"

int main(int, char**) {
    delete new Game();
    return 0;
}
