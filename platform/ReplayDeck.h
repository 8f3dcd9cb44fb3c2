// Records every game as it is played and plays a recorded one back, between
// the rules and the machine: the back ends hand it the keys after every
// keyboard reading and tell it of every frame shown (the frame clock has just
// been read), and the scene loop tells it of every scene it starts.
//
// Recording: from the keyboard refresh that started a game (the title's, or a
// continue) to the game's end (the title again, the ending, or the scene loop
// left), the key state of every refresh and the clock step of every frame.
// With a save folder given, each game is kept there when it ends (the newest
// 20), and so is the game to continue: the entry of the segment the player was
// in when the scene loop was left mid-game, cleared by a game over or the
// ending.
//
// Playback: the keys and clock readings come from the replay instead, the
// random generators start where the recorded game found them, and once the
// last recorded refresh is used the scene loop is asked to end (as when the
// window closes); the generators then go back to where the session had them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ReplayFile.h"

class ReplayDeck {
  public:
    // The deck of this program, kept in the platform's state.
    static ReplayDeck& instance();

    // Where a game or a replay starts.
    struct Start {
        int scene = 0;
        int lives = 0;
        int life = 0;
    };

    // Forgets everything (a new run of the platform); with keep true, every game
    // is recorded and kept in the save folder, and so is the game to continue.
    void reset(bool keep);
    // Records games in memory without keeping them (tests); kept across resets.
    void setRecording(bool on) { record_ = on; }

    // From the back ends.
    void keysRead(unsigned char* keys);
    void frameShown();
    // What processMessages answers, given whether the window is closed: -1 also
    // while the scene loop is asked to end.
    int messagesRead(bool closed);

    // The pace the game runs at now, in percent: a game recorded keeps the
    // slowest it was played at.
    void notePace(int percent);

    // From the scene loop (through the platform operations of Platform.h).
    void sceneStarting(int scene, int lives, int life);
    // 0: the program ends; 1: the scene loop runs again from `start`; 2: the
    // same for a replay, whose start needs one keyboard refresh first.
    int nextStart(Start& start);

    // Plays the replay from its start, once the scene loop is free (at once for
    // a runner, whose loop has not begun; otherwise the running scene is asked
    // to end). With backToTitle the title follows it, otherwise the program
    // ends. False with the reason when this game cannot play it.
    bool play(ReplayFile replay, bool backToTitle, std::string& error);
    // Leaves the title for the game to continue; false when there is none.
    bool continueGame();
    // Leaves the title (or starts the program) with a new game from the
    // first segment, as the title's Z does (a ghost to race was chosen).
    void startNewGame();
    bool playing() const { return mode_ == PLAYING || mode_ == PENDING; }
    // Watching a replay: goes to a frame of it (clamped to its length). Back,
    // the replay is played again from its start without being shown up to
    // that frame; on, it runs unseen from here. Frames run unseen are neither
    // drawn, nor paced, nor heard.
    void seek(uint64_t frame);
    // Runs unseen to the next segment entered (or the replay's end).
    void seekNextSplit();
    // The frame of the replay shown last, and whether the frame being run
    // now is run unseen (a seek on its way to a later one).
    uint64_t frame() const { return step_; }
    bool seeking() const {
        return (mode_ == PLAYING && seekTarget_ > step_ + 1) ||
               (mode_ == PENDING && seekTarget_ > 1);
    }
    // The replay's length in frames (0 while none is watched).
    uint64_t length() const { return playing() ? replay_.frames() : 0; }
    // A run is being proved: a finished run played again, or a link's replay
    // run through, unseen.
    bool proving() const { return verifying_ || learning_; }
    // Watching a replay: the player takes the game over at exactly this
    // frame. The game goes on recorded as a practice game: the replay's
    // frames so far, then the player's.
    bool takeOver();
    // A game is being recorded or played now (its run counts).
    bool inGame() const { return mode_ == RECORDING || mode_ == PLAYING; }

    // A replay kept in the save folder, as the title's list shows it.
    struct Kept {
        std::string path;
        std::string date;    // "2026-12-15 18:14"
        std::string segment; // the segment reached: "2b", "ending"
        std::string length;  // "3:07", pauses left out
        bool playable = false;
        std::string reason; // why it cannot be played
    };
    // The kept replays, newest first.
    static std::vector<Kept> keptReplays();
    // Plays a kept replay in the window, the title following it; false with
    // the reason when it cannot be played.
    bool playKept(const std::string& path, std::string& error);

    // The game to continue kept in the save folder, if any.
    static bool readContinue(Start& start);

    // A checksum of the map files the rules read.
    static uint64_t dataChecksum();
    // The replay's file name: the date and time it started and the segment reached.
    static std::string fileName(const ReplayFile& replay);
    // A date (seconds since 1970) as local time in strftime's format; "" when
    // the system cannot write it so.
    static std::string localStamp(int64_t date, const char* format);
    // The date and time a kept replay's name tells ("2026-12-15 18:14"), from
    // its path on any system; "" when the name holds none.
    static std::string dateOfName(const std::string& path);
    // The name of a scene's segment ("2b"), or "title" and "ending".
    static std::string segmentName(int scene);

    // The run of the game recorded or played now, or last: counted in frames
    // shown from the first frame of the segment the game started in, with
    // each segment's first entry and the ending's first frame (the finish)
    // counted so, in the order first entered. Nothing of it is ever fed back
    // into the game.
    struct Split {
        std::string segment; // "1a" ... "4b", or "ending" for the finish
        uint64_t frames = 0;
    };
    struct Run {
        bool fromStart = false; // a new game: from the first segment's entry
        bool finished = false;  // the ending was reached
        uint64_t frames = 0;    // to the finish, or so far
        std::vector<Split> splits;
        // What the replay only states: the slowest pace chosen, and whether
        // it was taken over from a replay.
        int speed = 100;
        bool practice = false;
        // False when the replay's header claims what no player's game
        // produces (the reason says what); such a run is never finished.
        bool valid = true;
        std::string reason;
    };
    const Run& run() const { return times_; }
    // A time of frames at 60 a second, as "M:SS.cc" (hundredths cut, not
    // rounded).
    static std::string formatTime(uint64_t frames);
    // A run as one line of JSON, the proof of a replay: valid (and the
    // reason when it is not), "proved" with what the re-play showed (finished:
    // a valid new game from the first segment to the ending; frames, time,
    // splits: each segment's first entry and the finish), and "stated" with
    // what the file only claims (speed, practice).
    static std::string runJson(const Run& run);
    // A game started at the title has these; a game continued at a
    // segment's entry has at most these (lives are lost, never won; life
    // is topped up to its most with every life lost).
    static constexpr int kStartLives = 3;
    static constexpr int kStartLife = 3;
    // Whether what a replay's header claims is what a player's game
    // produces: its start (a new game, or a continued one within the game's
    // ranges), its pace, its clock steps. False with the reason; newGame
    // tells whether it starts as a game from the title does.
    static bool claimsHold(const ReplayFile& replay, bool& newGame, std::string& reason);
    // Whether a run counts as a finished run from the title.
    static bool finishedRun(const Run& run) { return run.finished && run.fromStart && run.valid; }

    // Plays a replay as a link opens one: first the whole of it unseen, which
    // proves its run (learned()), then from its start to watch, the title
    // following it. False with the reason when this game cannot play it.
    bool verifyAndWatch(const ReplayFile& replay, std::string& error);
    // The run the last such replay proved; empty until it is proved.
    const std::string& learned() const { return learned_; }

    // The player's personal bests, kept beside the replays (bests.txt, the
    // best run's replay in bests/, apart from the newest twenty): the best
    // finished run, and the best frame each segment was first entered at.
    // A finished run counts only once this program has verified its replay
    // (played again from its start, unseen, to the same finish), only at full
    // pace, and never a practice game.
    struct Bests {
        uint64_t run = 0; // 0: no finished run yet
        std::vector<Split> splits;
        // The best frame a segment was first entered at; false when none.
        bool split(const std::string& segment, uint64_t& frames) const;
    };
    static Bests bests();
    static std::string bestsFile();
    static std::string bestRunReplay();
    // Whether the best run's kept replay holds the best run bests.txt gives:
    // a replay that reads, on this data, whose header claims hold, a new game
    // at full pace and not practice, of exactly that many frames. False with
    // the reason (bests.txt is a plain file; its time is shown only so).
    static bool bestRunHolds(const Bests& bests, std::string& reason);
    // Reads bests.txt; a damaged file counts as no bests.
    static Bests parseBests(const std::string& text);
    static std::string formatBests(const Bests& bests);
    // The run just verified (tests).
    bool lastRunVerified() const { return lastVerified_; }

    // A ghost chosen to race (GhostTrack): as a new game from the first
    // segment starts, the ghost's replay is played first from its start,
    // unseen, and what its wanderer did is kept; then the scene loop starts
    // the new game again, with the generators, the clock and the keys as they
    // stood, so that it plays and records exactly as without a ghost.
    // True from then until the ghost's track is made.
    bool makingGhost() const { return ghostPass_; }
    // The scene of the segment played now, 0 outside a segment.
    int sceneNow() const { return inStage_ ? entry_.scene : 0; }
    // A game is recorded now, shown, and raced against a ghost whose track is
    // made: true with the frame of its run being drawn.
    bool racing(uint64_t& frame) const;

    // The replay being recorded or played (tests).
    const ReplayFile& current() const { return replay_; }
    // Where the last kept replay went ("" if none).
    const std::string& lastKept() const { return lastKept_; }

  private:
    enum Mode { IDLE, RECORDING, PENDING, PLAYING };

    void startRecording(int scene, int lives, int life);
    // A new run for the game starting now, and a scene of it starting.
    void startRun(int scene, int lives, int life);
    void runReaches(int scene);
    void stopRecording(int reached, bool gameOver);
    void startPlaying();
    void stopPlaying();
    void keepReplay();
    void keepContinue(bool clear);

    Mode mode_ = IDLE;
    bool keep_ = false;
    bool record_ = false;
    bool leave_ = false;
    // processMessages answered -1: the refresh that reads the keys next ends the
    // game, and its keys are not kept.
    bool quitSeen_ = false;
    bool backToTitle_ = false;
    bool warnedReplays_ = false;
    bool warnedContinue_ = false;
    bool warnedDamagedContinue_ = false;
    ReplayFile replay_;
    std::string lastKept_;
    Run times_;
    // The pace now (kept across resets).
    int pace_ = 100;
    // The file this game was kept in so far ("" before its first segment).
    std::string keptSoFar_;
    // The keys of the last refresh and the clock reading of the last frame.
    ReplayFile::Keys lastKeys_;
    uint32_t lastReading_ = 0;
    // The segment entry of the game running now.
    Start entry_;
    bool inStage_ = false;
    // What the scene loop runs next, once it has ended.
    int next_ = 0;
    Start nextStart_;
    // Playback: the next key run and refresh in it, the next clock step.
    size_t run_ = 0;
    uint32_t inRun_ = 0;
    size_t step_ = 0;
    // The scene loop was let go on to the ending the replay recorded.
    bool endingAllowed_ = false;
    // A seek: the frame to run unseen to, or to the next segment entered;
    // and a replay played again from its start for a seek back.
    uint64_t seekTarget_ = 0;
    bool toNextSplit_ = false;
    bool restarting_ = false;
    void seekDone();
    // The replay played again from its start once the scene loop is free;
    // frames run from now on neither drawn nor heard.
    void playFromStart();
    void goUnseen();
    // Frames run now are unseen and unheard.
    bool unseen_ = false;
    // A finished run being verified: its replay played again unseen; what it
    // must come to; what to show once it is done.
    bool verifying_ = false;
    ReplayFile candidate_;
    Run candidateRun_;
    bool lastVerified_ = false;
    // A replay being run through unseen before it is watched, and what its
    // run came to.
    bool learning_ = false;
    std::string learned_;
    void startVerifying();
    void verified();
    // The ghost's replay played before a new game, and what the new game's
    // start found: its scene, lives and life, the generators, the clock and
    // the keys, all given back once the ghost is played.
    bool startGhostPass(int scene, int lives, int life);
    void ghostMade();
    bool ghostPass_ = false;
    bool ghostReturn_ = false;
    // The ghost's run has ended; the scene loop is on its way out.
    bool ghostOver_ = false;
    Start ghostHeld_;
    uint32_t heldSeed_ = 0;
    uint64_t heldDraws_ = 0;
    std::vector<uint8_t> heldLibraryRandom_;
    int heldReading_ = 0;
    bool heldFrameClock_ = false;
    int64_t ghostStarted_ = 0;
    // The session's generators while a replay plays.
    std::vector<uint8_t> savedLibraryRandom_;
    uint32_t savedSeed_ = 0;
    uint64_t savedDraws_ = 0;
};
