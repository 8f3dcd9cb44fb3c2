// What the web back end asks of the page it runs in (platform/web/page/), and
// the sound service the browser build runs on the game's own thread.
#pragma once

namespace webpage {

// Hands control to the browser until its next animation frame.
void waitForAnimationFrame();
// One frame drawn on the canvas (the page counts them for its frame rate).
void frameShown();
// The browser's animation frames a second as the page measured them (60 when
// it could not).
double refreshRate();
// The game is up and its first frame is coming: the page drops its loading bar.
void started();
// Whether the tab is hidden, and whether the page has the keyboard focus.
bool hidden();
bool hasFocus();
// Shows the player a message in place of the canvas.
void showProblem(const char* what);
// The game has ended (quit from the menu): the page says so.
void ended();
// A game started or ended (the page keeps the screen awake while one plays).
void gamePlaying(bool playing);
// The size of the touch controls the player chose: "small", "medium", "large".
void setTouchSize(const char* size);
// The sound device was closed: its state in the page is set apart, so that
// nothing of it reaches a device opened later (see WebPage.cpp).
void forgetSound();
// Hands control to the browser for one turn of its tasks (keys, timers, a
// picture of the page) and comes back at once, even in a hidden tab.
void giveTurn();
// A line of the page that says how far a long task has come ("Proving the
// run... 42 %"), kept until the next one; nullptr takes it away.
void showWork(const char* line);

// Decodes ahead every tune that is playing (WebDecoder.cpp): there are no
// threads in the browser build, so this runs once a frame.
void serviceSound();

} // namespace webpage
