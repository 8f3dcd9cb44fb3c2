// A real X display for the tests of this folder: Xvfb (1600 x 1200), started
// once for the test program and stopped at its end, and the openbox window
// manager on it from the first test that asks for one. DISPLAY points at it
// while the tests run. Both die with the test program also when it is killed
// outright, and the next test program removes the folder such a one left.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

// Seconds a test may go without a step coming through before it is taken for
// stuck and stopped with its display (a test re-arms it with alarm() after a
// long step). Under CTest's limit for a test, long enough for a loaded machine.
constexpr unsigned stuckSeconds = 270;

// The display's name (":93"), set once the display is up.
const std::string& display();
void useWindowManager();

// Runs a shell command; returns its standard output (standard error is left
// alone) and sets *status to its exit status when given.
std::string shell(const std::string& command, int* status = nullptr);

// Starts a program (through the shell) in the background, in a process group
// of its own; returns its pid. It is killed when this test program ends,
// however that ends.
pid_t spawn(const std::string& command);
// Waits up to `seconds` for the program to end; its exit status, or -1 when it
// is still running (it is then killed).
int finish(pid_t pid, double seconds);

// The X window of a program's top-level window, waiting up to 10 s for it to be
// mapped; 0 when none came.
unsigned long windowOfProcess(pid_t pid);
// The same for a visible window with this exact title (SDL's message boxes do
// not name their process).
unsigned long windowNamed(const std::string& title);

// Gives the window the keyboard focus through the window manager (waiting at
// most five seconds). Types keys (xdotool's names, "alt+Return"): sent to the
// window itself (which a busy window manager cannot lose), or as a player types
// them to the focused window when the window is 0.
void focus(unsigned long window);
void press(unsigned long window, const std::string& keys);

// What a window shows now, read back from the X server.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, row by row
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
// Pixels in the amber the pause menu shows its chosen line in.
int amberPixels(const Picture& shot);
// Grabs the window's contents; also keeps them as a PNG under out/desktop/
// (named after `name`) for a person to look at.
Picture grab(unsigned long window, const std::string& name);

// The largest 4:3 area of a window, centred: where the game's picture belongs.
struct Area {
    int x = 0, y = 0, w = 0, h = 0;
};
Area pictureArea(int width, int height);
// "" when the grab is black all around the area (sampled every `step` pixels,
// with a pixel's leeway at the area's edges for smoothing); otherwise where it
// is not.
std::string blackAround(const Picture& shot, const Area& area, int step);

// The folder the pictures are kept in.
std::string shotFolder();

} // namespace desktop
