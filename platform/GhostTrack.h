// A ghost to race: a replay chosen by the player, played again once unseen
// as a new game starts (ReplayDeck does that), and what its wanderer did at
// each frame of its run: the segment, its place there, the way it faced and
// the picture it showed. The run raced against it is then drawn with the
// ghost's wanderer beside the live one (GhostPainter) and its timer shows the
// gain or loss against the ghost's splits. Nothing of it is ever fed back into
// the game: the ghost is only drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ReplayDeck.h"
#include "platform/ReplayFile.h"

class GhostTrack {
  public:
    // The track of this program, kept in the platform's state.
    static GhostTrack& instance();

    // The ghost's wanderer at one frame, eight bytes.
    struct Sample {
        uint8_t scene = 0;    // 0: not drawn in that frame (no segment, or a wipe)
        uint8_t facing = 0;   // 1 right, 0 left
        int16_t picture = -1; // the picture's handle; -1 while it blinks
        int16_t x = 0;        // its place in the segment, in pixels
        int16_t y = 0;
    };

    // Chooses a replay file as the ghost; false with the reason (the file
    // cannot be read, is damaged, of a newer format or made on other game
    // data), and then no ghost is raced.
    bool choose(const std::string& path, std::string& error);
    // Chooses a replay already read.
    bool chooseReplay(const ReplayFile& replay, const std::string& name, std::string& error);
    // No ghost.
    void clear();
    // Chosen by the file given to the program to race: the settings' own
    // choice does not replace it until the player changes it.
    void pin() { pinned_ = true; }
    bool pinned() const { return pinned_; }
    bool chosen() const { return chosen_; }
    // The file or name the ghost was chosen by.
    const std::string& name() const { return name_; }
    const ReplayFile& replay() const { return replay_; }
    // The ghost has been played and its track is there to race.
    bool ready() const { return ready_; }

    // Making the track (from the replay deck, while the ghost plays unseen).
    void begin();
    // The wanderer as the game is about to draw it in the frame being made.
    void note(const Sample& sample) { pending_ = sample; }
    // A frame of the ghost's run was shown: what was noted in it is kept.
    void frameShown();
    // The ghost's run is over: its splits, and how long the making took.
    void finish(const ReplayDeck::Run& run, double seconds);

    // The ghost at a frame of the run (nullptr past its end or when none).
    const Sample* at(uint64_t frame) const;
    // The ghost's run: its splits, for the timer.
    const ReplayDeck::Run& run() const { return run_; }
    // The split of a segment in the ghost's run; false when it never entered it.
    bool split(const std::string& segment, uint64_t& frames) const;
    // The frames kept, the memory they take and the time taken to make them.
    size_t frames() const { return samples_.size(); }
    size_t bytes() const { return samples_.capacity() * sizeof(Sample); }
    double makingSeconds() const { return seconds_; }

  private:
    bool chosen_ = false;
    bool pinned_ = false;
    bool ready_ = false;
    std::string name_;
    ReplayFile replay_;
    std::vector<Sample> samples_;
    Sample pending_;
    ReplayDeck::Run run_;
    double seconds_ = 0;
};
