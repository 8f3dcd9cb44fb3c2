#include "platform/ReplayDeck.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/DataPath.h"
#include "platform/GhostTrack.h"
#include "platform/Internal.h"
#include "platform/Platform.h"
#include "platform/PlayerFiles.h"
#include "platform/State.h"
#include "platform/TestSeam.h"

#ifndef DUSKMARROW_VERSION
#define DUSKMARROW_VERSION "unknown"
#endif

namespace {

constexpr size_t kReplaysKept = 20;

bool isStage(int scene) {
    return platform::isSegmentScene(scene);
}

ReplayFile::Keys keysOf(const unsigned char* keys) {
    ReplayFile::Keys set;
    for (int code = 0; code < 256; ++code)
        set[code] = keys[code] != 0;
    return set;
}

} // namespace

ReplayDeck& ReplayDeck::instance() {
    return platform::state().replays;
}

void ReplayDeck::reset(bool keep) {
    ReplayDeck fresh;
    fresh.warnedReplays_ = warnedReplays_;
    fresh.warnedContinue_ = warnedContinue_;
    fresh.warnedDamagedContinue_ = warnedDamagedContinue_;
    // A replay asked for before the window opened (tests) still plays.
    if (mode_ == PENDING) {
        fresh.mode_ = PENDING;
        fresh.replay_ = std::move(replay_);
        fresh.backToTitle_ = backToTitle_;
        fresh.next_ = next_;
        fresh.nextStart_ = nextStart_;
        fresh.learning_ = learning_;
        fresh.seekTarget_ = seekTarget_;
    } else if (next_ != 0) {
        // So does a new game asked for before it (a file given to race).
        fresh.next_ = next_;
        fresh.nextStart_ = nextStart_;
    }
    fresh.pace_ = pace_;
    const bool record = record_;
    *this = std::move(fresh);
    keep_ = keep;
    record_ = record || keep;
    lastReading_ = static_cast<uint32_t>(nowMilliseconds());
}

void ReplayDeck::keysRead(unsigned char* keys) {
    if (ghostReturn_) {
        // The refresh before the new game starts again after its ghost: the
        // keys it started with.
        for (int code = 0; code < 256; ++code)
            keys[code] = lastKeys_[code] ? 1 : 0;
        return;
    }
    switch (mode_) {
    case IDLE:
        lastKeys_ = keysOf(keys);
        return;
    case RECORDING:
        lastKeys_ = keysOf(keys);
        if (!quitSeen_) replay_.addRefresh(lastKeys_);
        return;
    case PENDING:
        // The refresh before the replay's first scene: the keys it started with.
        for (int code = 0; code < 256; ++code)
            keys[code] = replay_.startKeys[code] ? 1 : 0;
        return;
    case PLAYING:
        break;
    }
    if (run_ >= replay_.keyRuns.size()) {
        // Past the recorded end (the scene loop was asked to end): no key held.
        for (int code = 0; code < 256; ++code)
            keys[code] = 0;
        leave_ = true;
        return;
    }
    const ReplayFile::Keys& held = replay_.keyRuns[run_].keys;
    for (int code = 0; code < 256; ++code)
        keys[code] = held[code] ? 1 : 0;
    if (++inRun_ == replay_.keyRuns[run_].refreshes) {
        ++run_;
        inRun_ = 0;
    }
}

int ReplayDeck::messagesRead(bool closed) {
    // A replay is over once its last refresh and its last frame are used: the
    // game it recorded ended here (or the window was closed). A game recorded
    // to the ending stopped as the ending began: the scene loop may go on to
    // it once more, so that the rules themselves show the run finished (the
    // next reading ends the replay whatever they did).
    if (mode_ == PLAYING && run_ >= replay_.keyRuns.size() && step_ >= replay_.clockSteps.size()) {
        if (replay_.reachedScene == platform::state().game.endingScene && !endingAllowed_) {
            endingAllowed_ = true;
        } else {
            leave_ = true;
        }
    }
    quitSeen_ = closed || leave_;
    return quitSeen_ ? -1 : 0;
}

void ReplayDeck::frameShown() {
    const uint32_t reading = static_cast<uint32_t>(nowMilliseconds());
    if (mode_ == PLAYING) {
        if (ghostPass_ && !ghostOver_) GhostTrack::instance().frameShown();
        uint32_t step = 0;
        if (step_ < replay_.clockSteps.size()) {
            step = replay_.clockSteps[step_++];
            lastReading_ = (lastReading_ + step) & 0x7FFFFFFF;
        }
        if (!times_.finished) times_.frames = step_;
        // Past the recorded frames the clock stands still.
        platform::setClockReading(static_cast<int>(lastReading_));
        // The frame a seek goes to is drawn; the seek ends once it is run.
        if (seekTarget_ != 0 && step_ + 1 == seekTarget_) platform::setDrawing(true);
        if (seekTarget_ != 0 && step_ >= seekTarget_) seekDone();
        // A frame run unseen moves the sounds by its time; the frame a seek
        // ends at is moved as a frame shown is.
        if (unseen_) setSoundFrame(static_cast<int>(step));
        if (!ghostPass_) testseam::frameShown(true, step_);
        return;
    }
    if (mode_ == RECORDING) {
        replay_.addFrame((reading - lastReading_) & 0x7FFFFFFF);
        lastReading_ = reading;
        if (!times_.finished) times_.frames = replay_.frames();
        testseam::frameShown(false, replay_.frames());
        return;
    }
    lastReading_ = reading;
}

void ReplayDeck::notePace(int percent) {
    pace_ = percent;
    // The run remembers the slowest pace too: a run slowed at any moment is
    // never a best, and the timer says so.
    if (mode_ == RECORDING) times_.speed = replay_.speed = std::min(replay_.speed, percent);
}

void ReplayDeck::startRun(int scene, int lives, int life) {
    times_ = Run();
    const auto& scenes = platform::state().game.segmentScenes;
    times_.fromStart = !scenes.empty() && scenes.front().first == scene && lives == kStartLives &&
                       life == kStartLife;
    times_.speed = replay_.speed;
    times_.practice = replay_.practice;
}

void ReplayDeck::runReaches(int scene) {
    if (times_.finished) return;
    const uint64_t frames = mode_ == PLAYING ? step_ : replay_.frames();
    times_.frames = frames;
    if (scene == platform::state().game.endingScene) {
        times_.finished = true;
        times_.splits.push_back({"ending", frames});
        if (toNextSplit_ && mode_ == PLAYING) seekDone();
        return;
    }
    if (!isStage(scene)) return;
    const std::string segment = platform::sceneName(scene);
    for (const Split& split : times_.splits) {
        if (split.segment == segment) return;
    }
    times_.splits.push_back({segment, frames});
    if (toNextSplit_ && mode_ == PLAYING) seekDone();
}

std::string ReplayDeck::formatTime(uint64_t frames) {
    const uint64_t hundredths = frames * 100 / 60;
    char text[48];
    std::snprintf(text, sizeof text, "%llu:%02llu.%02llu",
                  static_cast<unsigned long long>(hundredths / 6000),
                  static_cast<unsigned long long>(hundredths / 100 % 60),
                  static_cast<unsigned long long>(hundredths % 100));
    return text;
}

void ReplayDeck::sceneStarting(int scene, int lives, int life) {
    if (mode_ == PENDING && scene == replay_.startScene) startPlaying();
    if (mode_ == PLAYING) {
        runReaches(scene);
        if (verifying_ && !isStage(scene)) {
            verified();
            return;
        }
        if (learning_ && !isStage(scene)) {
            // Run through: its run is proved; now from its start, shown.
            learned_ = runJson(times_);
            learning_ = false;
            seekDone();
            restarting_ = true;
            playFromStart();
            return;
        }
        if (!isStage(scene) && ghostPass_) {
            // The ghost's run is over; the title or the ending it came to
            // ends at once, unseen too, and the new game starts once the
            // scene loop is left (scene 0).
            if (!ghostOver_)
                GhostTrack::instance().finish(
                    times_,
                    static_cast<double>(platform::machineMilliseconds() - ghostStarted_) / 1000.0);
            ghostOver_ = true;
            leave_ = true;
            if (scene == 0) ghostMade();
            return;
        }
        if (!isStage(scene)) {
            // Past the recorded game: the replay is over.
            stopPlaying();
            return;
        }
        // The segment watched now, for a game taken over in it.
        entry_ = {scene, lives, life};
        inStage_ = true;
        return;
    }
    if (isStage(scene)) ghostReturn_ = false;
    if (mode_ == IDLE && isStage(scene) && startGhostPass(scene, lives, life)) return;
    if (mode_ == RECORDING) runReaches(scene);
    if (isStage(scene)) {
        if (mode_ == IDLE && record_) {
            startRecording(scene, lives, life);
            runReaches(scene);
        }
        replay_.reachedScene = scene;
        entry_ = {scene, lives, life};
        inStage_ = true;
        // The game so far and the segment to continue from are kept at every
        // segment's entry too, so that a game cut off without warning (a page
        // reloaded, a crash) loses at most the segment it was in.
        if (mode_ == RECORDING && keep_) {
            keepReplay();
            keepContinue(false);
        }
        return;
    }
    if (mode_ == RECORDING) {
        // The title after a stage is a game over; the ending a game won; 0 the
        // scene loop left mid-game.
        stopRecording(scene == platform::state().game.endingScene ? scene : replay_.reachedScene,
                      scene != 0);
        // A run that may be a best is verified before the ending shows.
        if (times_.finished && times_.fromStart && times_.speed == 100 && !times_.practice && keep_)
            startVerifying();
    }
    inStage_ = false;
}

int ReplayDeck::nextStart(Start& start) {
    const int next = next_;
    if (next != 0) start = nextStart_;
    next_ = 0;
    leave_ = false;
    quitSeen_ = false;
    return next;
}

bool ReplayDeck::play(ReplayFile replay, bool backToTitle, std::string& error) {
    if (!replay.fitsData(dataChecksum(), error)) return false;
    if (replay.libraryRandom.size() != platform::libraryRandomState().size()) {
        error = "recorded where the C library keeps its random numbers otherwise";
        return false;
    }
    if (!isStage(replay.startScene) || replay.keyRuns.empty()) {
        error = "the replay holds no game";
        return false;
    }
    if (mode_ == RECORDING) stopRecording(replay_.reachedScene, false);
    nextStart_ = {replay.startScene, replay.startLives, replay.startLife};
    // Taken, not copied: a day of frames is a few hundred MiB in memory.
    replay_ = std::move(replay);
    mode_ = PENDING;
    backToTitle_ = backToTitle;
    next_ = 2;
    // A scene running now (the title) is asked to end.
    leave_ = platform::state().started;
    return true;
}

std::vector<ReplayDeck::Kept> ReplayDeck::keptReplays() {
    std::vector<Kept> list;
    const uint64_t checksum = dataChecksum();
    const std::vector<std::string> files = PlayerFiles::replayFiles();
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        Kept kept;
        kept.path = *file;
        std::string bytes;
        ReplayFile replay;
        if (!ReplayFile::readFile(*file, bytes, kept.reason) ||
            !replay.decode(bytes, kept.reason)) {
            if (kept.reason.empty()) kept.reason = "cannot be read";
            // The name still tells when.
            kept.date = dateOfName(*file);
            list.push_back(kept);
            continue;
        }
        kept.date = localStamp(replay.date, "%Y-%m-%d %H:%M");
        if (kept.date.empty()) kept.date = dateOfName(*file);
        kept.segment = segmentName(replay.reachedScene);
        const uint64_t seconds = replay.milliseconds() / 1000;
        char length[32];
        std::snprintf(length, sizeof length, "%llu:%02llu",
                      static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60));
        kept.length = length;
        kept.playable = replay.fitsData(checksum, kept.reason);
        list.push_back(kept);
    }
    return list;
}

bool ReplayDeck::playKept(const std::string& path, std::string& error) {
    std::string bytes;
    ReplayFile replay;
    if (!ReplayFile::readFile(path, bytes, error)) return false;
    return replay.decode(bytes, error) && play(std::move(replay), true, error);
}

bool ReplayDeck::continueGame() {
    Start start;
    if (!readContinue(start)) return false;
    next_ = 1;
    nextStart_ = start;
    leave_ = true;
    return true;
}

void ReplayDeck::startNewGame() {
    const auto& scenes = platform::state().game.segmentScenes;
    if (scenes.empty()) return;
    next_ = 1;
    nextStart_ = {scenes.front().first, kStartLives, kStartLife};
    leave_ = platform::state().started;
}

bool ReplayDeck::readContinue(Start& start) {
    std::string text;
    if (!PlayerFiles::readWhole(PlayerFiles::continueFile(), text)) return false;
    std::istringstream in(text);
    std::string word;
    Start read;
    if (!(in >> word >> read.scene >> read.lives >> read.life) || word != "continue" ||
        !isStage(read.scene) || read.lives < 0 || read.lives > 99 || read.life < 1 ||
        read.life > 3) {
        bool& said = instance().warnedDamagedContinue_;
        if (!said)
            std::fprintf(stderr, "duskmarrow: %s is damaged; there is no game to continue\n",
                         PlayerFiles::continueFile().c_str());
        said = true;
        return false;
    }
    start = read;
    return true;
}

uint64_t ReplayDeck::dataChecksum() {
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (const std::string& name : platform::state().game.mapFiles) {
        std::ifstream in(datapath::hostPath(name.c_str()), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        for (char c : bytes)
            mix(static_cast<unsigned char>(c));
        // The length closes each file, so that bytes moved between files
        // count: eight bytes of it in every build, whatever the width of
        // size_t, so that every build gives the same answer for the same data.
        const uint64_t length = bytes.size();
        for (int i = 0; i < 8; ++i)
            mix(static_cast<unsigned char>(length >> (8 * i)));
    }
    return hash;
}

std::string ReplayDeck::segmentName(int scene) {
    return platform::sceneName(scene);
}

std::string ReplayDeck::localStamp(int64_t date, const char* format) {
    const time_t when = static_cast<time_t>(date);
    struct tm local;
    char stamp[64];
    if (static_cast<int64_t>(when) != date || localtime_r(&when, &local) == nullptr ||
        std::strftime(stamp, sizeof stamp, format, &local) == 0)
        return "";
    return stamp;
}

std::string ReplayDeck::dateOfName(const std::string& path) {
    // The name after the folder, whichever way the system writes folders.
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() < 16 || name[4] != '-' || name[7] != '-' || name[10] != '_') return "";
    std::string time = name.substr(11, 5);
    std::replace(time.begin(), time.end(), '-', ':');
    return name.substr(0, 10) + " " + time;
}

std::string ReplayDeck::fileName(const ReplayFile& replay) {
    std::string stamp = localStamp(replay.date, "%Y-%m-%d_%H-%M-%S");
    // A date the system cannot write as a local time still gives a name of
    // the same shape.
    if (stamp.size() != 19) stamp = "0000-00-00_00-00-00";
    return stamp + "_" + segmentName(replay.reachedScene) + ".dmreplay";
}

void ReplayDeck::startRecording(int scene, int lives, int life) {
    replay_ = ReplayFile();
    keptSoFar_.clear();
    replay_.speed = pace_;
    replay_.gameVersion = DUSKMARROW_VERSION;
    replay_.dataChecksum = dataChecksum();
    replay_.date = static_cast<int64_t>(std::time(nullptr));
    replay_.startScene = scene;
    replay_.startLives = lives;
    replay_.startLife = life;
    const platform::GeneratorState generator = platform::generatorState();
    replay_.randomSeed = generator.seed;
    replay_.randomDraws = generator.draws;
    replay_.libraryRandom = platform::libraryRandomState();
    replay_.startClock = lastReading_ = static_cast<uint32_t>(nowMilliseconds());
    replay_.startKeys = lastKeys_;
    mode_ = RECORDING;
    startRun(scene, lives, life);
}

void ReplayDeck::stopRecording(int reached, bool gameOver) {
    mode_ = IDLE;
    replay_.reachedScene = reached;
    if (!keep_) return;
    keepReplay();
    keepContinue(gameOver);
}

void ReplayDeck::startPlaying() {
    // The session's generators come back after the replay (a replay played
    // again for a seek back keeps those it first found).
    if (!restarting_) {
        savedLibraryRandom_ = platform::libraryRandomState();
        savedSeed_ = platform::generatorState().seed;
        savedDraws_ = platform::generatorState().draws;
    }
    restarting_ = false;
    // Every start of a replay begins in silence, as a new game does, so that
    // a seek back comes to the sound of the same frame played straight.
    silenceSounds();
    platform::setGeneratorState({replay_.randomSeed, replay_.randomDraws});
    platform::setLibraryRandomState(replay_.libraryRandom);
    lastReading_ = replay_.startClock;
    platform::setFrameClock(true);
    platform::setClockReading(static_cast<int>(lastReading_));
    run_ = 0;
    inRun_ = 0;
    step_ = 0;
    endingAllowed_ = false;
    mode_ = PLAYING;
    startRun(replay_.startScene, replay_.startLives, replay_.startLife);
    bool newGame = false;
    times_.valid = claimsHold(replay_, newGame, times_.reason);
    if (seeking()) {
        goUnseen();
    }
}

void ReplayDeck::stopPlaying() {
    if (seekTarget_ != 0 || toNextSplit_) seekDone();
    platform::setGeneratorState({savedSeed_, savedDraws_});
    platform::setLibraryRandomState(savedLibraryRandom_);
    mode_ = IDLE;
    leave_ = true;
    if (backToTitle_) {
        next_ = 1;
        nextStart_ = {platform::state().game.titleScene, 0, 0};
    }
}

void ReplayDeck::seek(uint64_t frame) {
    if (mode_ != PLAYING) return;
    frame = std::min<uint64_t>(frame, replay_.frames());
    toNextSplit_ = false;
    if (frame == step_) return;
    seekTarget_ = frame;
    if (frame > step_) {
        if (seeking()) {
            goUnseen();
        }
        return;
    }
    // Back: the replay again from its start, unseen up to the frame; the
    // scene running now is asked to end.
    restarting_ = true;
    playFromStart();
    if (seeking()) {
        goUnseen();
    }
}

void ReplayDeck::playFromStart() {
    // The scene running now is asked to end; the scene loop then starts the
    // replay again.
    mode_ = PENDING;
    next_ = 2;
    nextStart_ = {replay_.startScene, replay_.startLives, replay_.startLife};
    leave_ = true;
}

void ReplayDeck::goUnseen() {
    platform::setDrawing(false);
    setSoundUnseen(true);
    unseen_ = true;
}

void ReplayDeck::seekNextSplit() {
    if (mode_ != PLAYING || step_ >= replay_.frames()) return;
    seek(replay_.frames());
    toNextSplit_ = true;
}

void ReplayDeck::seekDone() {
    seekTarget_ = 0;
    toNextSplit_ = false;
    platform::setDrawing(true);
    setSoundUnseen(false);
    unseen_ = false;
}

bool ReplayDeck::takeOver() {
    if (mode_ != PLAYING) return false;
    if (seekTarget_ != 0 || toNextSplit_) seekDone();
    // The replay's frames so far, then the player's: the key runs up to the
    // refreshes used and the clock steps up to the frame shown.
    ReplayFile::Keys held = replay_.startKeys;
    if (run_ < replay_.keyRuns.size()) {
        held = inRun_ > 0 ? replay_.keyRuns[run_].keys
                          : (run_ > 0 ? replay_.keyRuns[run_ - 1].keys : replay_.startKeys);
        if (inRun_ > 0) replay_.keyRuns[run_].refreshes = inRun_;
        replay_.keyRuns.resize(run_ + (inRun_ > 0 ? 1 : 0));
    } else if (!replay_.keyRuns.empty()) {
        held = replay_.keyRuns.back().keys;
    }
    replay_.clockSteps.resize(std::min<size_t>(step_, replay_.clockSteps.size()));
    replay_.practice = true;
    // Kept under the segment it is in, not the one the replay reached.
    replay_.reachedScene = entry_.scene;
    replay_.speed = std::min(replay_.speed, pace_);
    replay_.date = static_cast<int64_t>(std::time(nullptr));
    keptSoFar_.clear();
    lastKeys_ = held;
    times_.practice = true;
    times_.speed = replay_.speed;
    // The game's clock goes on from the replay's, at the machine's pace.
    platform::continueClockFrom(static_cast<int>(lastReading_));
    backToTitle_ = false;
    mode_ = RECORDING;
    return true;
}

bool ReplayDeck::verifyAndWatch(const ReplayFile& replay, std::string& error) {
    if (!play(replay, true, error)) return false;
    learned_.clear();
    learning_ = true;
    // Unseen from its first frame (drawing and sound stop as it starts).
    seekTarget_ = replay.frames() + 1;
    return true;
}

bool ReplayDeck::claimsHold(const ReplayFile& replay, bool& newGame, std::string& reason) {
    const auto& scenes = platform::state().game.segmentScenes;
    newGame = !scenes.empty() && scenes.front().first == replay.startScene &&
              replay.startLives == kStartLives && replay.startLife == kStartLife;
    if (!newGame && (replay.startLives < 0 || replay.startLives > kStartLives ||
                     replay.startLife < 1 || replay.startLife > kStartLife)) {
        reason = "it starts with " + std::to_string(replay.startLives) + " lives and " +
                 std::to_string(replay.startLife) +
                 " life points, which no game of a player ever has (at most " +
                 std::to_string(kStartLives) + " and " + std::to_string(kStartLife) + ")";
        return false;
    }
    if (replay.speed % 10 != 0 || replay.speed < ReplayFile::kSlowestSpeed || replay.speed > 100) {
        reason = "its pace of " + std::to_string(replay.speed) + " % is not one the game offers";
        return false;
    }
    return replay.clockKeepsPace(reason);
}

std::string ReplayDeck::runJson(const Run& run) {
    // The reason is the game's own words; quotes and backslashes escaped all the same.
    std::string reason;
    for (char c : run.reason) {
        if (c == '"' || c == '\\') reason += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) reason += c;
    }
    std::string json = std::string("{\"valid\": ") + (run.valid ? "true" : "false");
    if (!run.valid) json += ", \"reason\": \"" + reason + "\"";
    json += std::string(", \"proved\": {\"finished\": ") + (finishedRun(run) ? "true" : "false") +
            ", \"frames\": " + std::to_string(run.frames) + ", \"time\": \"" +
            formatTime(run.frames) + "\", \"splits\": [";
    for (size_t i = 0; i < run.splits.size(); ++i) {
        const Split& split = run.splits[i];
        json += std::string(i == 0 ? "" : ", ") + "{\"segment\": \"" + split.segment +
                "\", \"frames\": " + std::to_string(split.frames) + ", \"time\": \"" +
                formatTime(split.frames) + "\"}";
    }
    json += "]}, \"stated\": {\"speed\": " + std::to_string(run.speed) +
            ", \"practice\": " + (run.practice ? "true" : "false") + "}}\n";
    return json;
}

void ReplayDeck::startVerifying() {
    // The ending waits while the game is played again from its start, unseen
    // (a fraction of a second), to the same finish.
    candidate_ = replay_;
    candidateRun_ = times_;
    lastVerified_ = false;
    verifying_ = true;
    backToTitle_ = false;
    playFromStart();
    seekTarget_ = replay_.frames() + 1;
    goUnseen();
}

void ReplayDeck::verified() {
    const Run played = times_;
    verifying_ = false;
    stopPlaying();
    bool same = finishedRun(played) && played.frames == candidateRun_.frames &&
                played.splits.size() == candidateRun_.splits.size();
    for (size_t i = 0; same && i < played.splits.size(); ++i)
        same = played.splits[i].segment == candidateRun_.splits[i].segment &&
               played.splits[i].frames == candidateRun_.splits[i].frames;
    lastVerified_ = same;
    times_ = candidateRun_;
    replay_ = candidate_;
    // The ending shows now, as it would have.
    next_ = 1;
    nextStart_ = {platform::state().game.endingScene, 0, 0};
    leave_ = true;
    if (!same) {
        std::fprintf(stderr, "duskmarrow: the run could not be verified from its replay; "
                             "it is not kept as a best\n");
        return;
    }
    Bests best = bests();
    bool better = best.run == 0 || played.frames < best.run;
    for (const Split& split : played.splits) {
        uint64_t frames = 0;
        if (!best.split(split.segment, frames)) {
            best.splits.push_back(split);
            better = true;
        } else if (split.frames < frames) {
            for (Split& kept : best.splits) {
                if (kept.segment == split.segment) kept.frames = split.frames;
            }
            better = true;
        }
    }
    if (!better) return;
    std::string error;
    bool written = true;
    if (best.run == 0 || played.frames < best.run) {
        best.run = played.frames;
        written = PlayerFiles::writeWhole(bestRunReplay(), candidate_.encode(), error);
    }
    if (!written || !PlayerFiles::writeWhole(bestsFile(), formatBests(best), error))
        std::fprintf(stderr, "duskmarrow: personal bests will not be kept (%s)\n", error.c_str());
}

bool ReplayDeck::Bests::split(const std::string& segment, uint64_t& frames) const {
    for (const Split& kept : splits) {
        if (kept.segment == segment) {
            frames = kept.frames;
            return true;
        }
    }
    return false;
}

std::string ReplayDeck::bestsFile() {
    const std::string folder = PlayerFiles::dataFolder();
    return folder.empty() ? "" : folder + "/bests.txt";
}

std::string ReplayDeck::bestRunReplay() {
    const std::string folder = PlayerFiles::dataFolder();
    return folder.empty() ? "" : folder + "/bests/run.dmreplay";
}

bool ReplayDeck::bestRunHolds(const Bests& best, std::string& reason) {
    if (best.run == 0) {
        reason = "no finished run yet";
        return false;
    }
    std::string bytes;
    ReplayFile replay;
    bool newGame = false;
    if (!ReplayFile::readFile(bestRunReplay(), bytes, reason) || !replay.decode(bytes, reason) ||
        !replay.fitsData(dataChecksum(), reason) || !claimsHold(replay, newGame, reason))
        return false;
    if (!newGame || replay.speed != 100 || replay.practice ||
        replay.reachedScene != platform::state().game.endingScene || replay.frames() != best.run) {
        reason = "its replay does not hold a run of that time";
        return false;
    }
    return true;
}

ReplayDeck::Bests ReplayDeck::parseBests(const std::string& text) {
    Bests best;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind, segment;
        unsigned long long frames = 0;
        char extra = 0;
        if (!(words >> kind)) continue;
        const bool good = kind == "run"     ? static_cast<bool>(words >> frames)
                          : kind == "split" ? static_cast<bool>(words >> segment >> frames)
                                            : false;
        if (!good || (words >> extra) || frames > 60ull * 60 * 60 * 24 ||
            (kind == "split" && segment.size() > 16))
            return Bests(); // damaged: no bests rather than wrong ones
        if (kind == "run") best.run = frames;
        if (kind == "split") best.splits.push_back({segment, frames});
    }
    return best;
}

std::string ReplayDeck::formatBests(const Bests& best) {
    std::string text = "# Duskmarrow personal bests, in frames at 60 a second: the best finished\n"
                       "# run, and the best frame each segment was first entered at.\n";
    if (best.run != 0) text += "run " + std::to_string(best.run) + "\n";
    for (const Split& split : best.splits)
        text += "split " + split.segment + " " + std::to_string(split.frames) + "\n";
    return text;
}

ReplayDeck::Bests ReplayDeck::bests() {
    std::string text;
    if (!PlayerFiles::readWhole(bestsFile(), text)) return Bests();
    return parseBests(text);
}

void ReplayDeck::keepReplay() {
    const std::string folder = PlayerFiles::replays();
    std::string error;
    if (PlayerFiles::makeFolders(folder, error)) {
        std::string path = folder + "/" + fileName(replay_);
        // Two games started in the same second keep both; this game's own
        // file so far is written over.
        for (int n = 2; path != keptSoFar_ && std::ifstream(path).good(); ++n)
            path = folder + "/" + fileName(replay_).insert(19, "-" + std::to_string(n));
        if (PlayerFiles::writeWhole(path, replay_.encode(), error)) {
            // Named by the segment reached, so the file kept at the last
            // segment's entry gives way to this one.
            if (!keptSoFar_.empty() && keptSoFar_ != path) PlayerFiles::remove(keptSoFar_);
            keptSoFar_ = lastKept_ = path;
            PlayerFiles::keepNewest(kReplaysKept);
            return;
        }
    }
    if (!warnedReplays_) {
        std::fprintf(stderr, "duskmarrow: replays will not be kept (%s)\n", error.c_str());
        warnedReplays_ = true;
    }
}

void ReplayDeck::keepContinue(bool clear) {
    const std::string path = PlayerFiles::continueFile();
    if (path.empty()) return;
    if (clear) {
        PlayerFiles::remove(path);
        return;
    }
    std::string error;
    const std::string folder = PlayerFiles::dataFolder();
    const std::string text = "continue " + std::to_string(entry_.scene) + " " +
                             std::to_string(entry_.lives) + " " + std::to_string(entry_.life) +
                             "\n";
    if (inStage_ && PlayerFiles::makeFolders(folder, error) &&
        PlayerFiles::writeWhole(path, text, error))
        return;
    if (inStage_ && !warnedContinue_) {
        std::fprintf(stderr, "duskmarrow: the game to continue will not be kept (%s)\n",
                     error.c_str());
        warnedContinue_ = true;
    }
}

bool ReplayDeck::startGhostPass(int scene, int lives, int life) {
    GhostTrack& ghost = GhostTrack::instance();
    const auto& scenes = platform::state().game.segmentScenes;
    const bool newGame = !scenes.empty() && scenes.front().first == scene && lives == kStartLives &&
                         life == kStartLife;
    if (!ghost.chosen() || ghost.ready() || !newGame || !record_ || !platform::state().started)
        return false;
    std::string error;
    const ReplayFile replay = ghost.replay();
    if (!play(replay, false, error)) {
        std::fprintf(stderr, "duskmarrow: %s cannot be raced: %s\n", ghost.name().c_str(),
                     error.c_str());
        ghost.clear();
        return false;
    }
    ghostHeld_ = {scene, lives, life};
    heldSeed_ = platform::generatorState().seed;
    heldDraws_ = platform::generatorState().draws;
    heldLibraryRandom_ = platform::libraryRandomState();
    heldReading_ = nowMilliseconds();
    heldFrameClock_ = platform::state().clock.frameClock;
    ghostStarted_ = platform::machineMilliseconds();
    ghostPass_ = true;
    ghost.begin();
    // Unseen and unheard from now, the game just begun included.
    seekTarget_ = replay.frames() + 1;
    goUnseen();
    return true;
}

void ReplayDeck::ghostMade() {
    ghostPass_ = false;
    ghostOver_ = false;
    seekDone();
    silenceSounds();
    // Everything the new game's start found comes back: it starts again as
    // if the ghost had never been played.
    platform::setGeneratorState({heldSeed_, heldDraws_});
    platform::setLibraryRandomState(heldLibraryRandom_);
    platform::setFrameClock(heldFrameClock_);
    platform::continueClockFrom(heldReading_);
    lastReading_ = static_cast<uint32_t>(heldReading_);
    replay_ = ReplayFile();
    times_ = Run();
    mode_ = IDLE;
    // A window closed meanwhile ends the program as it would have.
    if (platform::state().closed) return;
    ghostReturn_ = true;
    next_ = 2;
    nextStart_ = ghostHeld_;
    leave_ = true;
}

bool ReplayDeck::racing(uint64_t& frame) const {
    if (mode_ != RECORDING || ghostPass_ || unseen_ || !times_.fromStart ||
        !GhostTrack::instance().ready())
        return false;
    frame = replay_.frames();
    return true;
}

void noteScene(int scene, int lives, int life) {
    ReplayDeck::instance().sceneStarting(scene, lives, life);
}

int watchReplayFile(const char* path) {
    std::string error;
    if (ReplayDeck::instance().playKept(path, error)) return 1;
    std::fprintf(stderr, "duskmarrow: %s cannot be watched: %s\n", path, error.c_str());
    return 0;
}

int nextStart(int* scene, int* lives, int* life) {
    ReplayDeck::Start start{*scene, *lives, *life};
    const int next = ReplayDeck::instance().nextStart(start);
    *scene = start.scene;
    *lives = start.lives;
    *life = start.life;
    return next;
}
