#include "platform/FramePacer.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace {

constexpr double kUpdatePeriod = 1.0 / 60.0;
// Paced presents in a row returning in under a quarter of a refresh before
// the display is taken not to pace at all.
constexpr int kQuickPresentsForNoPacing = 30;

} // namespace

FramePacer::FramePacer(Display display, bool vsync, double refreshRate)
    : display_(std::move(display)), paced_(vsync), updatePeriod_(kUpdatePeriod),
      refreshPeriod_(refreshRate > 1 ? 1.0 / refreshRate : kUpdatePeriod) {
    restart();
}

void FramePacer::setRate(int updatesPerSecond) {
    if (updatesPerSecond < 1 || updatesPerSecond == rate_) return;
    rate_ = updatesPerSecond;
    updatePeriod_ = 1.0 / rate_;
    restart();
}

double FramePacer::machineNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void FramePacer::machineSleepUntil(double when) {
    // One sleep for the whole wait: the thread wakes once a frame.
    const double left = when - machineNow();
    if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

void FramePacer::restart() {
    start_ = display_.now();
    next_ = 0;
    lastRefresh_ = -1;
}

void FramePacer::resume() {
    restart();
    start_ += updatePeriod_;
}

double FramePacer::due(int64_t update) const {
    // From the start, not from the last update, so that the schedule never drifts.
    return start_ + static_cast<double>(update / rate_) +
           static_cast<double>(update % rate_) * updatePeriod_;
}

void FramePacer::presentPaced() {
    const double before = display_.now();
    display_.present();
    const double after = display_.now();
    quickPresents_ = after - before < refreshPeriod_ / 4 ? quickPresents_ + 1 : 0;
    if (quickPresents_ >= kQuickPresentsForNoPacing) paced_ = false;
    lastRefresh_ = after;
}

void FramePacer::frameDone() {
    ++updates_;
    const double now = display_.now();
    if (now > due(next_) + 0.25) {
        start_ = now;
        next_ = 0;
        lastRefresh_ = -1;
    }
    if (!paced_) {
        // Sleep (never spin) until the update is due, then show it.
        if (now < due(next_)) display_.sleepUntil(due(next_));
        display_.present();
        ++next_;
        return;
    }
    // The first frame of a schedule waits until a quarter of an update
    // before it is due (after a pause, one update from the pause's end);
    // later ones are held to the schedule by the refreshes themselves.
    double at = now;
    const double earliest = due(next_) - updatePeriod_ / 4;
    if (lastRefresh_ < 0 && at < earliest) {
        display_.sleepUntil(earliest);
        at = display_.now();
    }
    // The refresh this update would be shown at. When it would show the update
    // a whole update late, the game has fallen behind the display: run the next
    // update at once and show that one instead.
    const double shownAt = lastRefresh_ < 0 ? at : std::max(at, lastRefresh_ + refreshPeriod_);
    // How late a frame may be shown before the pacer drops it: a whole update,
    // and a little more, since on a display at the game's own rate whose
    // refreshes fall right on the schedule every frame is shown exactly one
    // update late.
    if (shownAt - due(next_) >= updatePeriod_ + 0.001) {
        ++unshown_;
        ++next_;
        return;
    }
    presentPaced();
    // On a display faster than the game, show the frame again at every refresh
    // that comes before the next update is due. A refresh a quarter of an
    // update before it is due may show it: presents come at refreshes, so a
    // frame shown a little early keeps every update visible.
    while (paced_ && lastRefresh_ + refreshPeriod_ < due(next_ + 1) - updatePeriod_ / 4)
        presentPaced();
    ++next_;
}
