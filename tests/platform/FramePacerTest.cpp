// The frame pacer over simulated displays: the game's speed stays 60 updates a
// second (fewer at a slower pace the player chose) whatever the display's
// rate, every update is shown where the display allows it, and a display that
// does not pace gets the timer without spinning.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/FramePacer.h"
#include "platform/ReplayFile.h"

namespace {

struct SimulatedDisplay {
    const char* name;
    double rate;         // refreshes a second; 0: presents do not wait at all
    double reportedRate; // what the display says it runs at
    bool vsync;          // whether vsync was granted
};

struct Outcome {
    double seconds = 0;
    int64_t updates = 0;
    int64_t unshown = 0; // updates never on screen
    int64_t shownTwiceOrMore = 0;
    int64_t presents = 0;
    int64_t clockReads = 0;
    bool pacedAtEnd = false;
    double longestGap = 0; // between the starts of two updates after another
};

// Runs the pacer for the given simulated time with a game whose update takes
// 3 ms, on a display whose refreshes start at `phase` seconds, at a pace of
// `rate` updates a second.
Outcome simulate(const SimulatedDisplay& d, double seconds, double phase, int rate = 60) {
    double clock = 0;
    Outcome out;
    int64_t update = -1;
    std::vector<int> timesShown;
    FramePacer::Display display;
    display.now = [&] {
        ++out.clockReads;
        return clock;
    };
    display.sleepUntil = [&](double t) { clock = std::max(clock, t + 0.0001); };
    display.present = [&] {
        ++out.presents;
        ++timesShown[static_cast<size_t>(update)];
        if (d.rate > 0) {
            // Waits for the next refresh.
            const double period = 1.0 / d.rate;
            clock = phase + (std::floor((clock - phase) / period + 1e-6) + 1) * period;
        } else {
            clock += 0.0002;
        }
    };
    FramePacer pacer(display, d.vsync, d.reportedRate);
    pacer.setRate(rate);
    double updateStart = clock;
    while (clock < seconds) {
        ++update;
        timesShown.push_back(0);
        clock += 0.003;
        pacer.frameDone();
        out.longestGap = std::max(out.longestGap, clock - updateStart);
        updateStart = clock;
    }
    out.seconds = clock;
    out.updates = pacer.updates();
    for (const int shown : timesShown) {
        out.unshown += shown == 0 ? 1 : 0;
        out.shownTwiceOrMore += shown >= 2 ? 1 : 0;
    }
    out.pacedAtEnd = pacer.pacedByDisplay();
    return out;
}

const SimulatedDisplay kDisplays[] = {
    {"60 Hz", 60, 60, true},
    {"59.94 Hz", 59.94, 60, true},
    {"75 Hz", 75, 75, true},
    {"120 Hz", 120, 120, true},
    {"144 Hz", 144, 144, true},
    {"165 Hz", 165, 165, true},
    {"vsync that does not wait", 0, 60, true},
    {"no vsync", 0, 60, false},
};

TEST(FramePacer, TenMinutesOnEveryDisplay) {
    constexpr double kMinutes = 10;
    for (const SimulatedDisplay& d : kDisplays) {
        for (const double phase : {0.0, 0.004, 0.0123}) {
            SCOPED_TRACE(std::string(d.name) + ", refreshes from " + std::to_string(phase));
            const Outcome o = simulate(d, kMinutes * 60, phase);
            // The speed rule: 60 updates a second.
            EXPECT_NEAR(static_cast<double>(o.updates) / o.seconds, 60.0, 0.01);
            if (d.rate == 0) {
                // The timer: each update shown once, and the pacer sleeps
                // instead of reading the clock in a loop.
                EXPECT_FALSE(o.pacedAtEnd);
                EXPECT_EQ(o.unshown, 0);
                EXPECT_LE(o.presents, o.updates + 30);
                EXPECT_LE(o.clockReads, 4 * o.updates);
            } else if (d.rate == 60) {
                EXPECT_TRUE(o.pacedAtEnd);
                EXPECT_EQ(o.unshown, 0);
                EXPECT_EQ(o.shownTwiceOrMore, 0);
                EXPECT_EQ(o.presents, o.updates);
            } else if (d.rate < 60) {
                // Falling behind by an update every 1 / (60 - 59.94) s.
                EXPECT_TRUE(o.pacedAtEnd);
                EXPECT_LE(o.unshown, static_cast<int64_t>(o.seconds / 17) + 1);
                EXPECT_EQ(o.presents + o.unshown, o.updates);
            } else {
                // Faster displays: every update shown, and every refresh used.
                EXPECT_TRUE(o.pacedAtEnd);
                EXPECT_EQ(o.unshown, 0);
                EXPECT_NEAR(static_cast<double>(o.presents) / o.seconds, d.rate, 0.5);
            }
        }
    }
}

// The player's slower paces: fewer updates a second by the pacer's own count
// (each update the same as at full pace, only further apart, evenly: no update
// waits longer than its share of the second and a refresh), on a display that
// paces and on one that does not, and every update still shown.
TEST(FramePacer, ASlowerPaceRunsFewerUpdatesASecond) {
    const struct {
        int percent;
        int updatesPerSecond;
    } kPaces[] = {{50, 30}, {70, 42}, {100, 60}};
    const SimulatedDisplay kPacedAndNot[] = {
        {"60 Hz", 60, 60, true},
        {"144 Hz", 144, 144, true},
        {"no vsync", 0, 60, false},
    };
    for (const auto& pace : kPaces) {
        for (const SimulatedDisplay& d : kPacedAndNot) {
            SCOPED_TRACE(std::to_string(pace.percent) + " %, " + d.name);
            const Outcome o = simulate(d, 60, 0.004, pace.updatesPerSecond);
            EXPECT_NEAR(static_cast<double>(o.updates) / o.seconds, pace.updatesPerSecond, 0.02);
            EXPECT_LT(o.longestGap,
                      1.0 / pace.updatesPerSecond + (d.rate > 0 ? 1 / d.rate : 0.001));
            EXPECT_EQ(o.unshown, 0);
            EXPECT_EQ(o.pacedAtEnd, d.rate > 0);
        }
    }
}

// A stall of more than a quarter of a second starts a fresh schedule instead
// of running the missed updates at full speed.
TEST(FramePacer, ALongStallStartsAFreshSchedule) {
    double clock = 0;
    std::vector<double> presentedAt;
    FramePacer::Display display{[&] { return clock; },
                                [&](double t) { clock = std::max(clock, t); },
                                [&] { presentedAt.push_back(clock); }};
    FramePacer pacer(display, false, 60);
    for (int i = 0; i < 10; ++i)
        pacer.frameDone();
    clock += 2.0;
    for (int i = 0; i < 10; ++i)
        pacer.frameDone();
    ASSERT_EQ(presentedAt.size(), 20u);
    // After the stall, frames come at 60 a second again, not all at once.
    EXPECT_NEAR(presentedAt[19] - presentedAt[10], 9.0 / 60, 1e-9);
}

// The clock steps a recorded game gets from the window: the game's clock,
// read after each frame is shown, is the machine's at the pace played, less
// the time paused. On every display, at every pace, with pauses of any length
// (the menu, a window in the background) and stalls just short of the fresh
// schedule's quarter of a second, the clock never falls behind the frames by
// more than the replay reader allows.
TEST(FramePacer, TheClockKeepsUpWithTheFramesOnEveryDisplay) {
    const SimulatedDisplay kMore[] = {
        {"75 Hz said to be 60", 75, 60, true}, {"30 Hz", 30, 30, true}, {"50 Hz", 50, 50, true}};
    std::vector<SimulatedDisplay> displays(std::begin(kDisplays), std::end(kDisplays));
    displays.insert(displays.end(), std::begin(kMore), std::end(kMore));
    for (const SimulatedDisplay& d : displays) {
        for (const int percent : {50, 70, 100}) {
            SCOPED_TRACE(std::string(d.name) + " at " + std::to_string(percent) + " %");
            double clock = 0;
            double paused = 0;
            FramePacer::Display display;
            display.now = [&] { return clock; };
            display.sleepUntil = [&](double t) { clock = std::max(clock, t + 0.0001); };
            display.present = [&] {
                if (d.rate > 0) {
                    const double period = 1.0 / d.rate;
                    clock = 0.0021 + (std::floor((clock - 0.0021) / period + 1e-6) + 1) * period;
                } else {
                    clock += 0.0002;
                }
            };
            FramePacer pacer(display, d.vsync, d.reportedRate);
            pacer.setRate(60 * percent / 100);
            ReplayFile replay;
            const auto reading = [&] {
                return static_cast<int64_t>((clock - paused) * 1000) * percent / 100;
            };
            int64_t last = reading();
            for (int update = 0; update < 20000; ++update) {
                if (update % 37 == 5) {
                    // A pause: the clock holds, then the pacer goes on.
                    clock += 0.4 + 0.001 * (update % 11);
                    paused += 0.4 + 0.001 * (update % 11);
                    pacer.resume();
                }
                // An update now and then takes almost a quarter of a second.
                clock += update % 997 == 500 ? 0.24 : 0.003;
                pacer.frameDone();
                const int64_t now = reading();
                replay.addFrame(static_cast<uint32_t>(now - last));
                last = now;
            }
            std::string reason;
            EXPECT_TRUE(replay.clockKeepsPace(reason)) << reason;
        }
    }
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// On the machine's own clock and sleep, as the windowed game runs it where the
// display does not pace: never faster than 60 updates a second, each update
// shown once, and the waiting done by sleeping, not by reading the clock over
// and over (a pacer that spins reads it thousands of times a frame). A busy
// machine may make the run longer, never shorter.
TEST(FramePacer, TheTimerSleepsInsteadOfSpinning) {
    int presents = 0, clockReads = 0, sleeps = 0;
    FramePacer pacer({[&] {
                          ++clockReads;
                          return FramePacer::machineNow();
                      },
                      [&](double when) {
                          ++sleeps;
                          FramePacer::machineSleepUntil(when);
                      },
                      [&] { ++presents; }},
                     false, 60);
    const double start = FramePacer::machineNow();
    const double cpuStart = threadCpuSeconds();
    for (int i = 0; i < 120; ++i)
        pacer.frameDone();
    const double seconds = FramePacer::machineNow() - start;
    const double cpu = threadCpuSeconds() - cpuStart;
    EXPECT_EQ(presents, 120);
    EXPECT_EQ(pacer.updates(), 120);
    EXPECT_EQ(pacer.unshown(), 0);
    EXPECT_FALSE(pacer.pacedByDisplay());
    // 119 waits of 1/60 s: the first update is due at once.
    EXPECT_GE(seconds, 119.0 / 60 - 0.001);
    EXPECT_LE(sleeps, 120);
    EXPECT_LE(clockReads, 2 * 120 + 2);
    // Two seconds of waiting cost this thread a few milliseconds; a wait that
    // spins inside the sleep costs it whatever share of a core it gets. A busy
    // machine only lowers the share.
    EXPECT_LT(cpu, 0.3) << cpu << " s of processor time in " << seconds << " s";
}

} // namespace
