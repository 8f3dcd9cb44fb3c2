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
    bool play(const ReplayFile& replay, bool backToTitle, std::string& error);
    // Leaves the title for the game to continue; false when there is none.
    bool continueGame();
    bool playing() const { return mode_ == PLAYING || mode_ == PENDING; }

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
    // The name of a scene's segment ("2b"), or "title" and "ending".
    static std::string segmentName(int scene);

    // The replay being recorded or played (tests).
    const ReplayFile& current() const { return replay_; }
    // Where the last kept replay went ("" if none).
    const std::string& lastKept() const { return lastKept_; }

  private:
    enum Mode { IDLE, RECORDING, PENDING, PLAYING };

    void startRecording(int scene, int lives, int life);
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
    // The session's generators while a replay plays.
    std::vector<uint8_t> savedLibraryRandom_;
    uint32_t savedSeed_ = 0;
    uint64_t savedDraws_ = 0;
};
