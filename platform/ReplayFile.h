// One recorded game, as it is kept on disk: what the machine handed the rules
// from the moment the game started (the key state after every keyboard
// refresh, and the clock reading after every frame shown), with what it takes
// to start the rules again in the same place (the scene, lives and life, the
// state of both random generators, the clock and keys at the start).
//
// The file is a versioned header followed by the two streams, each kept as
// runs: the keys as runs of unchanged state, the clock as runs of ordinary
// frames (16 or 17 ms apart, one bit each). A checksum of the whole file
// catches damage; a file of a newer format or made on other game data is
// refused with a reason rather than played wrongly.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

class ReplayFile {
  public:
    // The format this game writes and the newest it reads.
    static constexpr uint32_t kFormat = 2;
    // The slowest pace a game can be played at, in percent.
    static constexpr int kSlowestSpeed = 50;
    // The most a replay may hold; more is refused before any of it is played.
    // A whole day of frames at 60 a second.
    static constexpr uint64_t kMostFrames = 60ull * 60 * 60 * 24;
    // Numbers drawn from the generator behind randomInt when the game
    // started: only the last boss draws them, at most three a frame, so a
    // whole day of frames spent fighting it draws fewer than this.
    static constexpr uint64_t kMostDraws = 4 * kMostFrames;
    // A day of frames with a change of keys and an uneven clock step at every
    // frame is under 40 MiB.
    static constexpr uint64_t kLargestFile = 64ull << 20;
    // How far the clock may fall behind the frames over any stretch of them,
    // in milliseconds: the frame pacer shows a frame at most a quarter of a
    // frame early, and catches up at most a quarter of a second before it
    // starts a fresh schedule (the time of a frame shown late, a refresh, and
    // the clock's whole milliseconds round this up).
    static constexpr uint32_t kClockSlack = 300;

    using Keys = std::bitset<256>;
    // Frames after one another whose key state is the same.
    struct KeyRun {
        Keys keys;
        uint32_t refreshes = 0;
    };

    // The header.
    std::string gameVersion;
    uint64_t dataChecksum = 0; // of the map files the game was played on
    int64_t date = 0;          // when the game started, seconds since 1970 (UTC)
    int startScene = 0;
    int startLives = 0;
    int startLife = 0;
    int reachedScene = 0; // the scene the game was in when it ended
    uint32_t randomSeed = 0;
    uint64_t randomDraws = 0;           // numbers drawn since the seed
    std::vector<uint8_t> libraryRandom; // the C library generator's state; may be empty
    uint32_t startClock = 0;
    Keys startKeys; // the keys at the refresh that started the game
    // The slowest pace the game was played at, in percent (100: full), and
    // whether it was a practice game taken over from a replay: neither ever
    // changes what the rules do, only whether the run counts as a best.
    int speed = 100;
    bool practice = false;

    // The streams.
    std::vector<KeyRun> keyRuns;
    std::vector<uint32_t> clockSteps; // milliseconds from one frame shown to the next

    void addRefresh(const Keys& keys);
    void addFrame(uint32_t millisecondsSincePrevious);
    uint64_t refreshes() const;
    uint64_t frames() const { return clockSteps.size(); }
    // The length of the game as played, pauses left out.
    uint64_t milliseconds() const;

    std::string encode() const;
    // Reads a whole file. False, with one line saying why, for anything that is
    // not a whole replay of a format this game reads.
    bool decode(const std::string& bytes, std::string& error);
    // Whether the replay was made on the data at hand; false with the reason.
    bool fitsData(uint64_t checksum, std::string& error) const;
    // Whether the clock steps are ones the window's frame pacer gives: over
    // every stretch of frames the clock moves at least 1000/60 ms a frame,
    // less kClockSlack, at any pace. False with the reason.
    bool clockKeepsPace(std::string& reason) const;

    // Reads a replay file whole, refusing one larger than any replay before
    // reading it. False with one line saying why.
    static bool readFile(const std::string& path, std::string& bytes, std::string& error);
};
