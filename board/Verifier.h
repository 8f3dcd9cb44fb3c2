// Proves a replay by playing it again in the game's own headless runner, in a
// sandbox (see Sandbox), and screens a file cheaply before it is queued: read
// with the game's replay reader, never played, so that a damaged file or one
// made on other game data is refused at once with the same words the runner
// gives.
#pragma once

#include <cstdint>
#include <string>

#include "board/Proof.h"
#include "board/Sandbox.h"

class Verifier {
  public:
    struct Settings {
        std::string runner; // duskmarrow-headless
        std::string data;   // the game's data folder
        Sandbox::Limits limits;
        // The longest game the board takes, in frames (an hour by default).
        int64_t mostFrames = 60 * 60 * 60;
    };
    struct Outcome {
        bool verified = false; // re-played and valid (finished or not)
        std::string reason;    // why rejected, or why not ranked
        Proof proof;
    };

    explicit Verifier(Settings settings);

    // Lays out the runner's folder and learns the data's checksum from a short
    // game the runner records; false with one line saying why.
    bool start(std::string& error);
    // The cheap read: false with the reason when the file is refused.
    bool screen(const std::string& bytes, std::string& error) const;
    // The re-play, in a child process.
    Outcome check(const std::string& bytes) const;

    uint64_t dataChecksum() const { return checksum_; }

  private:
    Settings settings_;
    Sandbox sandbox_;
    uint64_t checksum_ = 0;
};
