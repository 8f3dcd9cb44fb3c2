/*
 * Keeps the program's one ghost and takes it through its stages: a replay is checked and chosen,
 * its run is recorded sample by sample, and the finished track is read back by frame number.
 * noteWanderer serves both ends, recording while the replay deck makes the ghost and painting
 * while it races. Recording needs begin, then note and frameShown as frames go by, then finish;
 * until then at() gives nullptr.
 */
#include "platform/GhostTrack.h"

#include <algorithm>
#include <cstdio>

#include "platform/GhostPainter.h"
#include "platform/Internal.h"
#include "platform/Platform.h"
#include "platform/State.h"

GhostTrack& GhostTrack::instance() {
    return platform::state().ghost;
}

bool GhostTrack::choose(const std::string& path, std::string& error) {
    std::string bytes;
    ReplayFile replay;
    if (!ReplayFile::readFile(path, bytes, error) || !replay.decode(bytes, error)) {
        clear();
        return false;
    }
    return chooseReplay(replay, path, error);
}

bool GhostTrack::chooseReplay(const ReplayFile& replay, const std::string& name,
                              std::string& error) {
    // The same checks as a replay to watch: made on this game's data, with a
    // game in it.
    if (!replay.fitsData(ReplayDeck::dataChecksum(), error)) {
        clear();
        return false;
    }
    if (replay.keyRuns.empty() || !platform::isSegmentScene(replay.startScene)) {
        error = "the replay holds no game";
        clear();
        return false;
    }
    // The same ghost chosen again keeps its track.
    if (chosen_ && ready_ && replay.encode() == replay_.encode()) {
        name_ = name;
        return true;
    }
    clear();
    chosen_ = true;
    name_ = name;
    replay_ = replay;
    return true;
}

void GhostTrack::clear() {
    *this = GhostTrack();
}

// The reservation is capped at 4,194,304 samples, 32 MiB at eight bytes each, however many frames
// the replay gives; a longer track still grows as it is pushed.
void GhostTrack::begin() {
    ready_ = false;
    samples_.clear();
    // A whole route is about 13,000 frames: room for it at once.
    samples_.reserve(static_cast<size_t>(std::min<uint64_t>(replay_.frames() + 2, 1u << 22)));
    pending_ = Sample();
    run_ = ReplayDeck::Run();
}

// One sample is pushed per call, noted or not, so an index stays a frame number. Resetting the
// pending one keeps a frame without a note as scene 0, picture -1, which is not drawn.
void GhostTrack::frameShown() {
    samples_.push_back(pending_);
    pending_ = Sample();
}

void GhostTrack::finish(const ReplayDeck::Run& run, double seconds) {
    run_ = run;
    seconds_ = seconds;
    samples_.shrink_to_fit();
    ready_ = true;
}

const GhostTrack::Sample* GhostTrack::at(uint64_t frame) const {
    if (!ready_ || frame >= samples_.size()) return nullptr;
    return &samples_[frame];
}

bool GhostTrack::split(const std::string& segment, uint64_t& frames) const {
    for (const ReplayDeck::Split& kept : run_.splits) {
        if (kept.segment == segment) {
            frames = kept.frames;
            return true;
        }
    }
    return false;
}

namespace {

int16_t clamp16(int v) {
    return static_cast<int16_t>(std::max(-32768, std::min(32767, v)));
}

} // namespace

// While racing, a live wanderer at x 500 shown at screen x 160 gives a view of -340, so a ghost at
// x 530 is painted at 190.
void noteWanderer(int x, int y, int screenX, int screenY, int facingRight, int picture) {
    ReplayDeck& deck = ReplayDeck::instance();
    GhostTrack& ghost = GhostTrack::instance();
    const int scene = deck.sceneNow();
    if (deck.makingGhost()) {
        GhostTrack::Sample sample;
        sample.scene = static_cast<uint8_t>(scene > 0 && scene < 256 ? scene : 0);
        sample.facing = facingRight != 0 ? 1 : 0;
        sample.picture = clamp16(picture);
        sample.x = clamp16(x);
        sample.y = clamp16(y);
        ghost.note(sample);
        return;
    }
    uint64_t frame = 0;
    if (!deck.racing(frame)) return;
    const GhostTrack::Sample* at = ghost.at(frame);
    // Scene 0 is tested apart from the comparison, since a live scene of 0 would otherwise match a
    // sample with nothing to draw.
    if (at == nullptr || at->scene == 0 || at->scene != scene || at->picture < 0) return;
    // The view is where the live wanderer's place and its place on the screen
    // differ; the ghost is moved by the same view.
    GhostPainter::paint(at->picture, at->x + (screenX - x), at->y + (screenY - y));
}

int raceReplayFile(const char* path) {
    std::string error;
    if (!GhostTrack::instance().choose(path, error)) {
        std::fprintf(stderr, "duskmarrow: %s cannot be raced: %s\n", path, error.c_str());
        return 0;
    }
    // Pinned only after choosing, because choosing may call clear(), which drops the pin too.
    GhostTrack::instance().pin();
    ReplayDeck::instance().startNewGame();
    return 1;
}
