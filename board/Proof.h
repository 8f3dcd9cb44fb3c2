// What a re-play of a replay proved, read from the runner's one line of JSON
// (duskmarrow-headless --verify). Only the facts the re-play showed are kept
// as proved; the pace and practice flag are what the file states.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class Proof {
  public:
    struct Split {
        std::string segment;
        int64_t frames = 0;
    };

    bool valid = false;
    std::string reason; // why the file is not valid, when it is not
    bool finished = false;
    int64_t frames = 0;
    std::vector<Split> splits;
    int speed = 100;
    bool practice = false;

    // Reads the runner's line; false with one line saying why for anything
    // else. Takes both the shape with "proved" and "stated" and the older
    // flat one (a file then counts as valid).
    bool parse(const std::string& line, std::string& error);

    // A run the board ranks: valid, re-played to the ending from a new game,
    // at full pace and not a practice game.
    bool ranked() const { return valid && finished && speed == 100 && !practice; }
    // Why a proven run is not ranked, in a few words; "" when it is.
    std::string notRankedBecause() const;

    nlohmann::json splitsJson() const;
    static bool parseSplits(const nlohmann::json& splits, std::vector<Split>& out);
    // M:SS.cc, hundredths cut, as the game shows its timer.
    static std::string formatTime(int64_t frames);
};
