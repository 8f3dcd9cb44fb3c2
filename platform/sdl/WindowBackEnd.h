// What the desktop window (SdlWindow.cpp) and the browser's canvas
// (platform/web/WebWindow.cpp) do each their own way. Everything else a window
// does, the frame, the events of keys and pads, the pause, the menu, the taps
// dropped, what the replay deck is told and the reset between runs, is one
// loop for both (WindowLoop.cpp); each back end defines these few.
#pragma once

#include <cstdint>

struct Settings;

namespace window {

// Makes the window, its renderer drawing into the back buffer, and the frame
// pacer, once the settings are read; a run after "Back to the title" keeps
// them. A window that cannot be made ends the program with one clear line.
void open();
// Whether the window is out of the player's sight though no event said so (a
// hidden browser tab), and whether it is back in sight and has the keys again.
bool outOfSight();
bool backInSight();
// While paused: shows the dimmed picture and waits a while for events.
void waitWhilePaused();
// F11 or Alt+Enter: true when the back end switched fullscreen itself (the
// page does it in the key's own event, where browsers allow it).
bool toggleFullscreen();
// Once a frame, before it is shown: what the back end runs on the game's own
// thread (the page's tune decoder).
void frameServices();
// The player's settings were applied: what the back end shows of them itself
// (the page's touch controls' size).
void settingsApplied(const Settings& settings);
// A game started (true) or ended: recorded or watched.
void gamePlaying(bool playing);
// A frame was run unseen (a seek, a run proved from its replay): `frame` of
// the replay's `length`, `proving` when a run is being proved. Called every
// such frame; the page hands the browser a turn now and then and shows how
// far it has come.
void unseenFrame(uint64_t frame, uint64_t length, bool proving);
// The sound device was closed at the end of a run: what the back end forgets
// of it before another is opened (the page: SDL's sound state in the page).
void soundClosed();
// A seed that differs every run.
uint32_t seed();
// The game has ended, and the window is about to close: what the back end
// drops of its own (the desktop's enlarged picture), or the word on the page.
void close();

} // namespace window
