// How a measuring run drives the game on the back end its program links: the
// headless one in duskmarrow-bench-headless (HeadlessBackEnd.cpp), the SDL
// window in duskmarrow-bench (WindowBackEnd.cpp).
#pragma once

#include <functional>

class Main;

namespace bench {

// True in the program on the headless back end.
bool headlessBackEnd();

// The game with its services and a Main that runs no scene loop.
Main& startGame();

// From now on `frameDone` is called after every presented frame; the keys are
// the script's and the clock reads the game's own time at 60 frames a second.
void startScript(std::function<void()> frameDone);
// Called by `frameDone` with the number of frames presented so far.
void frameSeen(int frames);
void scriptedKey(int code, bool down);
// Closes the game's window once the frame in progress is done.
void closeGame();
void stopScript();

} // namespace bench
