// When to show each frame. The game runs 60 updates a second on a fixed
// schedule: update n is due n/60 s after the start, whatever the display does,
// so the game's speed never follows the monitor (at a slower pace chosen by
// the player, fewer updates a second, each the same update). Each finished update is shown
// whole:
// - On a display that paces presents (vsync), every update is shown at the
//   next refresh. On a faster display the last frame is shown again until the
//   next update is due; on a slower or drifting one, an update that would be
//   shown a whole update late is run without being shown.
// - Without vsync, or on a display whose presents do not wait, the pacer
//   sleeps until each update is due, then shows it.
// A pacer that falls a quarter of a second behind (a long load, a stop in a
// debugger) starts a fresh schedule instead of racing to catch up.
//
// The clock, the sleep and the present are handed in, so that displays of any
// rate can be simulated.
#pragma once

#include <cstdint>
#include <functional>

class FramePacer {
  public:
    struct Display {
        std::function<double()> now;            // seconds, never going back
        std::function<void(double)> sleepUntil; // a time on the same clock
        std::function<void()> present;          // with vsync, waits for a refresh
    };

    // refreshRate: the display's refresh rate in Hz as far as it is known (0:
    // unknown, taken as 60). vsync: whether presents wait for a refresh.
    FramePacer(Display display, bool vsync, double refreshRate);

    // The machine's steady clock in seconds, and a sleep until a time on it:
    // the clock and the sleep the windowed game hands in.
    static double machineNow();
    static void machineSleepUntil(double when);

    // Starts the schedule now: the next update finished is due at once.
    void restart();
    // Goes on after a pause: a fresh schedule whose first update is due one
    // update from now, so that the frame after a pause comes no sooner than
    // any other (the game's clock, held while paused, moves a whole frame's
    // time from the frame before the pause to the one after it).
    void resume();
    // The game's pace: this many updates a second (60 at full pace), from
    // now on; the schedule starts afresh.
    void setRate(int updatesPerSecond);
    int rate() const { return rate_; }
    // Called once for every finished update: shows it (or not) and returns
    // when the next update should be run.
    void frameDone();

    // Whether presents are still taken to wait for the display.
    bool pacedByDisplay() const { return paced_; }
    int64_t updates() const { return updates_; }
    int64_t unshown() const { return unshown_; }

  private:
    double due(int64_t update) const;
    // Presents and notes when the refresh came; gives up on vsync when presents
    // keep returning at once.
    void presentPaced();

    Display display_;
    bool paced_;
    int rate_ = 60;
    double updatePeriod_;
    double refreshPeriod_;
    double start_ = 0;
    int64_t next_ = 0;        // the index of the update being finished
    double lastRefresh_ = -1; // when the last paced present returned
    int quickPresents_ = 0;   // paced presents in a row that did not wait
    int64_t updates_ = 0;
    int64_t unshown_ = 0;
};
