// duskmarrow-bot: plays the game headless from the title to the ending picture
// along the route (every segment, back through every back door, every boss),
// planning its keys with a beam search in the real game, and reports per leg
// whether it got through and what it cost. With --record it keeps life points
// after hurts and writes the keys of every leg for the route test.
#include <cxxabi.h>
#include <sys/stat.h>

#include <typeinfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Main.h"
#include "app/Obj.h"
#include "platform/headless/Headless.h"
#include "player/Player.h"
#include "stages/Stage.h"
#include "tools/bot/Guide.h"
#include "tools/bot/Planner.h"
#include "tools/bot/Route.h"
#include "world/Enemy.h"
#include "world/Map.h"

namespace {

// The defaults named here are repeated by hand from Options and bot::Settings, so a change there
// needs one here as well.
const char* const kUsage =
    "usage: duskmarrow-bot [options]\n"
    "Plays the game headless along its route, from the title through every segment,\n"
    "back through every back door and through the four boss fights to the ending,\n"
    "finding its keys by a beam search in the real game (fixed clock and seed).\n"
    "Run from the repository root.\n"
    "  --report FILE   where to write the report (default out/bot/report.txt)\n"
    "  --record DIR    keep the player's life points after every hurt (a fall still\n"
    "                  kills) and write the keys of every leg to DIR (the route\n"
    "                  test's files are made with --record tests/route)\n"
    "  --from N        start with leg N (1-20) at its scene, 3 lives (default 1, the title)\n"
    "  --to N          stop after leg N (default 20)\n"
    "  --beam B        states kept per step of the search (default 12)\n"
    "  --run F         frames in one run of keys (default 8)\n"
    "  --jobs J        copies of the game playing at once (default 2)\n"
    "  --seed S        seed of the random numbers (default 1)\n"
    "  --guides FILE   cache of the level checker's paths (default out/bot/guides.txt)\n"
    "  --verbose       show the search's progress\n"
    "  --replay DIR    play the recorded keys in DIR again and tell where each hurt\n"
    "                  happened and what caused it\n";

// Legs count from 0 here but from 1 on the command line, so 19 is the last of the twenty. A
// non-empty record folder is also the switch that keeps life points.
struct Options {
    std::string report = "out/bot/report.txt";
    std::string record;
    std::string guides = "out/bot/guides.txt";
    int from = 0;
    int to = 19;
    unsigned seed = route::kSeed;
    bot::Settings settings;
};

// Sums over all runs of a leg, including those that ended in a death. Legs that were not started
// are left out of the report.
struct LegStats {
    bool started = false;
    bool through = false;
    int runs = 0; // runs of the segment (a death starts another)
    int livesLost = 0;
    int lifeLost = 0; // life points lost: hurts, and what a fall took
    int hurts = 0;
    int frames = 0;
    long tried = 0;
    long risky = 0;
    int closeCalls = 0;
    double seconds = 0;
    std::string note;
};

// What touched the player: spikes under its box, or the nearest enemy box
// (which may have moved on a little after its own update).
std::string hurtCause(const Player& p) {
    // Spikes are looked up first, so they are named even when an enemy is close as well.
    bool flags[kTileCodes];
    obj.currentMap->queryTiles(flags, p.x, p.y, 32, 32);
    if (flags[TILE_SPIKES]) return "spikes";
    const Enemy* nearest = nullptr;
    double gap = 1e9;
    for (const Enemy* e : obj.enemyRegistry) {
        // The strict comparison keeps the first of several equally near enemies in registry order.
        // Enemies that touch the player have a gap of 0.
        if (bot::hurtGap(p, *e) < gap) {
            gap = bot::hurtGap(p, *e);
            nearest = e;
        }
    }
    if (nearest == nullptr) return "nothing left in the registry";
    int status = 0;
    // The demangled name is allocated with malloc(), hence the free() below. On failure it is
    // null, so the text says "an enemy" instead, and free() accepts the null.
    char* name = abi::__cxa_demangle(typeid(*nearest).name(), nullptr, nullptr, &status);
    char text[160];
    std::snprintf(text, sizeof text, "%s at (%.0f, %.0f), %.0f pixels away now",
                  status == 0 ? name : "an enemy", nearest->x, nearest->y, gap);
    std::free(name);
    return text;
}

// Plays the route from inside the frame hook. In a stage, onFrame() starts a run at stage frame 1,
// ends it on a death or an exit, and otherwise plays the next entry of plan_, asking for a new
// plan when the old one is used up. One Driver outlives several games: after a game over main()
// calls resume() and the statistics go on growing.
class Driver {
  public:
    // Options and guides are kept by reference and must outlive the driver. stats_ gets its full
    // size here because it is indexed by leg without further checks.
    Driver(const Options& options, const bot::Guides& guides) : options_(options), guides_(guides) {
        stats_.resize(route::legs().size());
        leg_ = options.from;
        titlePressed_ = options.from > 0; // a later leg starts without the title
    }

    void onFrame() {
        const bool keepLife = !options_.record.empty();
        // A copy made by the search runs this same hook with its own copy of the driver. It has to
        // turn off here, before statistics or plan_ are used, since its keys come from the
        // planner.
        if (bot::Planner::isWorker()) {
            bot::Planner::workerFrame(bot::observeFrame(keepLife));
            return;
        }
        Main& game = *obj.services.main;
        // When a fall is noticed, life is already 0. The value after the previous frame is what
        // endRun() needs to tell how much the fall took.
        const int lifeBefore = lastLife_;
        const bot::Frame frame = bot::observeFrame(keepLife);
        lastLife_ = game.life;
        if (!frame.inStage) {
            outsideStage(game);
            return;
        }
        LegStats& stats = stats_[leg_];
        // Stage frame 1 means a new run, either of the next segment or after a death. startRun()
        // may find the wrong scene and finish, hence the check that follows.
        if (frame.stageFrame == 1) startRun(game);
        if (finished_) return;
        stats.frames += 1;
        if (frame.hurt) {
            stats.hurts += 1;
            runHurts_ += 1;
            // One point per hurt, counted even when recording gives the point back.
            stats.lifeLost += 1;
            const Player& p = *obj.currentPlayer;
            incident(frame, "hurt at (" + std::to_string(static_cast<int>(p.x)) + ", " +
                                std::to_string(static_cast<int>(p.y)) + ") by " + hurtCause(p));
        }
        if (frame.dead) {
            incident(frame, frame.hurt
                                ? "died of the hurt"
                                : "fell below the line at x " +
                                      std::to_string(static_cast<int>(obj.currentPlayer->x)));
        }
        // The last frame of a run is recorded too, with no keys, so that the length of the
        // recording equals the frame in which the leg ended. This has to come before endRun(),
        // which writes the file.
        if (frame.dead || frame.left) {
            route::holdKeys(0);
            record(0, frame.stageFrame);
            endRun(game, frame, lifeBefore);
            return;
        }
        // A plan may end short of the door. The search then starts again from the state the game
        // has reached.
        if (position_ >= plan_.size()) {
            if (!makePlan(frame)) return; // this process is now a copy in the search
        }
        // plan_ can still be used up here, when makePlan() gave up; the frame then holds nothing.
        const route::Keys keys = position_ < plan_.size() ? plan_[position_++] : 0;
        route::holdKeys(keys);
        record(keys, frame.stageFrame);
    }

    bool done() const { return finished_; }
    bool reachedEnding() const { return endingFrames_ > 0; }
    const std::vector<LegStats>& stats() const { return stats_; }
    const std::vector<std::string>& incidents() const { return incidents_; }
    int legIndex() const { return leg_; }
    std::string failure() const { return failure_; }
    int gameOvers() const { return gameOvers_; }

    // The leg to start a new game at after a game over, or -1.
    int resumeAt() const { return resumeAt_; }
    // Starts over at a leg, in a new game that begins at its scene.
    void resume(int leg) {
        // Only the state of the lost game is reset. Statistics, incidents and the count of game
        // overs stay, so one report covers all the games. The title counts as pressed because the
        // new game opens at the leg's scene, and a title seen later means another game over.
        leg_ = leg;
        resumeAt_ = -1;
        finished_ = false;
        titlePressed_ = true;
        plan_.clear();
        position_ = 0;
        plans_ = 0;
        lastLife_ = 3;
    }

  private:
    void outsideStage(const Main& game) {
        route::holdKeys(0);
        if (game.scene == SCENE_TITLE && !titlePressed_) {
            // Z is down for a single frame: the next call releases it at the top of this method.
            if (++titleFrames_ == route::kTitlePressFrame) {
                route::holdKeys(route::JUMP);
                titlePressed_ = true;
            }
            return;
        }
        // The title can still be showing just after Z was pressed. Only if the current leg has
        // been started does the title mean that the lives ran out.
        if (game.scene == SCENE_TITLE && titlePressed_ && leg_ >= 0 && stats_[leg_].started) {
            stats_[leg_].note = "game over";
            gameOvers_ += 1;
            // The report goes on with the next leg, started at its scene.
            if (options_.record.empty() && leg_ < options_.to) resumeAt_ = leg_ + 1;
            finish();
        }
        // The ending picture is left up for 60 frames before the window closes.
        if (game.scene == SCENE_ENDING && ++endingFrames_ >= 60) finish();
    }

    // Also used for failures, so finished_ says only that this game is over; failure_ and
    // resumeAt_ tell how it goes on.
    void finish() {
        finished_ = true;
        headless::closeWindow();
    }

    void startRun(const Main& game) {
        const route::Leg& leg = route::legs()[leg_];
        // Two scenes are right for a leg: its own, and the one a death sends the player back to.
        // Anything else, for instance after leaving by a wrong door, stops the playthrough,
        // because later legs would no longer match.
        if (game.scene != leg.scene && game.scene != restartScene(leg.scene)) {
            failure_ = "leg " + leg.name + " expected scene " + std::to_string(leg.scene) +
                       ", the game is in scene " + std::to_string(game.scene);
            finish();
            return;
        }
        LegStats& stats = stats_[leg_];
        // The clock starts with the first run only, so the seconds of a leg include its failed
        // runs and the planning.
        if (!stats.started) legStart_ = std::chrono::steady_clock::now();
        stats.started = true;
        stats.runs += 1;
        // A plan holds only for the state it was searched from, so what is left of it is worthless
        // after a restart. The recording likewise covers just the current run.
        plan_.clear();
        position_ = 0;
        runHurts_ = 0;
        recording_ = route::Recording();
        recording_.leg = leg.name;
        livesAtStart_ = game.lives;
        std::fprintf(stderr, "duskmarrow-bot: leg %d %s (scene %d, lives %d)\n", leg_ + 1,
                     leg.name.c_str(), game.scene, game.lives);
    }

    // The scene a death sends the player back to.
    static int restartScene(int scene) {
        StageId id;
        int entry = 0;
        return stageOfScene(scene, id, entry) ? stageRules(id).restartScene : scene;
    }

    // Keeps a line on where the player was hurt or died, for the report.
    void incident(const bot::Frame& frame, const std::string& what) {
        const route::Leg& leg = route::legs()[leg_];
        incidents_.push_back("leg " + std::to_string(leg_ + 1) + " " + leg.name + ", run " +
                             std::to_string(stats_[leg_].runs) + ", frame " +
                             std::to_string(frame.stageFrame) + ": " + what);
        std::fprintf(stderr, "duskmarrow-bot:   %s\n", incidents_.back().c_str());
    }

    // Returns false only in a copy made by the search, which must leave the hook at once. In the
    // playing process it returns true, even when it gives up and plan_ has nothing left to play.
    bool makePlan(const bot::Frame& frame) {
        const route::Leg& leg = route::legs()[leg_];
        const Main& game = *obj.services.main;
        bot::Goal goal;
        goal.boss = leg.boss;
        goal.door = leg.door;
        goal.keepLife = !options_.record.empty();
        std::string segment;
        int entry = 0;
        bot::Settings settings = options_.settings;
        // A player learns from a death: every run of a leg after a death looks
        // twice as far around as the one before (a deterministic search would
        // otherwise die the same way again).
        const int deaths = std::min(stats_[leg_].runs - 1, 4);
        // Starting from 12, runs 1 to 5 search with 12, 24, 48, 96 and 192 states; the cap of four
        // doublings holds it there for later runs.
        settings.beam = options_.settings.beam << deaths;
        // The game's scene is used rather than the leg's, since after a death the run may begin in
        // the restart scene, at another entry with another guide path.
        if (!leg.boss && route::runningSegment(game.scene, segment, entry)) {
            goal.guide = guides_.path(segment, entry, leg.door);
            if (goal.guide == nullptr) {
                std::fprintf(stderr, "duskmarrow-bot: no guide path for %s entry %d door %d\n",
                             segment.c_str(), entry, leg.door);
            }
            // A guide path of 200 points allows 4 * 200 + 900 = 1700 frames. Without a path the
            // search still runs, under a fixed limit.
            settings.maxFrames = goal.guide != nullptr
                                     ? 4 * static_cast<int>(goal.guide->points.size()) + 900
                                     : 6000;
        } else {
            settings.maxFrames = 12000;
        }
        // Counts the plans of one run; endRun() and resume() set it back. The seventh request
        // gives up, which keeps a search that gets nowhere from going on forever.
        if (++plans_ > 6) {
            failure_ = "no way through leg " + leg.name;
            finish();
            return true;
        }
        bot::Plan plan;
        const auto begin = std::chrono::steady_clock::now();
        if (!bot::Planner::plan(goal, settings, plan)) return false;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        LegStats& stats = stats_[leg_];
        stats.tried += plan.tried;
        stats.risky += plan.risky;
        stats.closeCalls += plan.closeCalls;
        if (!plan.note.empty()) stats.note = plan.note;
        // Crashes replace the plan's own note, as the report has room for one note per leg.
        if (plan.crashes > 0) stats.note = std::to_string(plan.crashes) + " crashes of the game";
        std::fprintf(
            stderr, "duskmarrow-bot:   planned %zu frames from frame %d in %.1f s (%ld runs)%s%s\n",
            plan.keys.size(), frame.stageFrame, seconds, plan.tried,
            plan.reached ? ", reaches the goal" : "", plan.dies ? ", ends in a death" : "");
        plan_ = plan.keys;
        position_ = 0;
        // An empty plan becomes one frame without keys, so the game moves on a frame before the
        // next search.
        if (plan_.empty()) plan_.push_back(0);
        return true;
    }

    // Frame f is stored at index f - 1, so stageFrame must be at least 1. Frames that were skipped
    // are filled with no keys.
    void record(route::Keys keys, int stageFrame) {
        recording_.keys.resize(stageFrame, 0);
        recording_.keys[stageFrame - 1] = keys;
    }

    // Sorts out how a run ended: by a death, by a wrong door or by the leg's own door. Only the
    // last moves leg_ on; after the other two the next startRun() sees the same leg again and
    // checks the scene.
    void endRun(const Main& game, const bot::Frame& frame, int lifeBefore) {
        const route::Leg& leg = route::legs()[leg_];
        LegStats& stats = stats_[leg_];
        plans_ = 0;
        if (frame.dead) {
            stats.livesLost += 1;
            // A fall takes what was left; a hurt was counted already.
            if (!frame.hurt) stats.lifeLost += lifeBefore;
            return; // the stage restarts (or the title comes back)
        }
        if (frame.exitCode != leg.door) {
            stats.note = "left by door " + std::to_string(frame.exitCode);
            return; // the next run shows where the game went
        }
        stats.through = true;
        stats.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - legStart_).count();
        (void)game;
        if (!options_.record.empty()) {
            recording_.hurts = runHurts_;
            recording_.maps = route::mapsFingerprint();
            const std::string path = route::fileName(options_.record, leg_);
            // Only a leg done in its first run can be recorded. After a death the recording would
            // lack the frames of the run before, and Replayer, which takes each new stage start
            // for the next leg, would fall out of step.
            if (stats.runs != 1 || !route::write(path, leg, recording_)) {
                failure_ = "cannot record leg " + leg.name;
                finish();
                return;
            }
        }
        // After the last leg the ending picture shows; the run ends there.
        if (leg_ + 1 == static_cast<int>(route::legs().size())) return;
        // Reached with --to: the game is closed here rather than played into the next segment.
        if (leg_ >= options_.to) {
            finish();
            return;
        }
        // The new leg counts as started only at the next stage frame 1, which is how
        // outsideStage() tells a game over from a fresh start.
        ++leg_;
    }

    const Options& options_;
    const bot::Guides& guides_;
    std::vector<LegStats> stats_;
    std::vector<std::string> incidents_;
    int leg_ = 0;
    bool titlePressed_ = false;
    int titleFrames_ = 0;
    bool finished_ = false;
    int resumeAt_ = -1;
    int gameOvers_ = 0;
    int endingFrames_ = 0;
    int plans_ = 0;
    int runHurts_ = 0;
    int livesAtStart_ = 3;
    int lastLife_ = 3;
    std::vector<route::Keys> plan_;
    // Index in plan_ of the keys for the coming frame; at the end of plan_ a new plan is due.
    size_t position_ = 0;
    route::Recording recording_;
    std::chrono::steady_clock::time_point legStart_;
    std::string failure_;
};

// Plays recorded legs again (with life points kept, as they were recorded) and
// tells where every hurt happened and what caused it.
class Replayer {
  public:
    // Reads the files of all legs before the game starts and stops at the first that fails. main()
    // then refuses to play, so a replay needs the complete set.
    explicit Replayer(const std::string& folder) {
        for (size_t i = 0; i < route::legs().size(); ++i) {
            route::Recording recording;
            if (!route::read(route::fileName(folder, static_cast<int>(i)), recording, error_))
                break;
            recordings_.push_back(recording);
        }
    }

    const std::string& error() const { return error_; }

    void onFrame() {
        const bot::Frame frame = bot::observeFrame(true);
        const Main& game = *obj.services.main;
        // Released first, so that frames outside a stage or beyond the end of a recording hold
        // nothing.
        route::holdKeys(0);
        if (!frame.inStage) {
            // Z must go down on the same title frame as in Driver, or the game would run out of
            // step with the recorded keys.
            if (game.scene == SCENE_TITLE && ++titleFrames_ == route::kTitlePressFrame)
                route::holdKeys(route::JUMP);
            // Testing for equality prints the message once, on the 45th frame of the ending.
            if (game.scene == SCENE_ENDING && ++endingFrames_ == 45) {
                std::printf("the ending picture shows\n");
                headless::closeWindow();
            }
            return;
        }
        // leg_ moves on only at stage frame 1, thanks to the order of the two tests. It starts at
        // -1, so the first stage plays recording 0.
        if (frame.stageFrame == 1 && ++leg_ >= static_cast<int>(recordings_.size())) {
            std::printf("no keys for leg %d\n", leg_ + 1);
            headless::closeWindow();
            return;
        }
        const route::Recording& recording = recordings_[leg_];
        const Player& p = *obj.currentPlayer;
        if (frame.hurt) {
            std::printf("leg %d %s, frame %d: hurt at (%.0f, %.0f) by %s\n", leg_ + 1,
                        recording.leg.c_str(), frame.stageFrame, p.x, p.y, hurtCause(p).c_str());
        }
        if (frame.dead)
            std::printf("leg %d %s, frame %d: died\n", leg_ + 1, recording.leg.c_str(),
                        frame.stageFrame);
        // If the two frame counts differ, the replay did not follow the recorded run.
        if (frame.left) {
            std::printf("leg %d %s: left by door %d after %d frames (recorded: %d)\n", leg_ + 1,
                        recording.leg.c_str(), frame.exitCode, frame.stageFrame,
                        recording.frames());
        }
        // The entry for frame f is held from here on, as in the driver, and so takes effect in the
        // frame after it.
        if (frame.stageFrame <= recording.frames())
            route::holdKeys(recording.keys[frame.stageFrame - 1]);
    }

  private:
    std::vector<route::Recording> recordings_;
    std::string error_;
    int leg_ = -1;
    int titleFrames_ = 0;
    int endingFrames_ = 0;
};

// Builds the report in one string, which main() prints and also writes to the file. Lines go
// through a fixed buffer; snprintf() cuts what does not fit.
std::string reportText(const Options& options, const Driver& driver) {
    std::string text;
    char line[512];
    std::snprintf(line, sizeof line,
                  "Duskmarrow playthrough bot: %s, seed %u, beam %d (doubled for each retry "
                  "of a leg), runs of %d frames\n\n",
                  options.record.empty() ? "life points as in the game" : "life kept (recording)",
                  options.seed, options.settings.beam, options.settings.actionFrames);
    text += line;
    std::snprintf(line, sizeof line, "%-3s %-15s %-8s %5s %6s %6s %6s %6s %7s %9s %6s %8s  %s\n",
                  "#", "leg", "through", "runs", "lives", "life", "hurts", "close", "frames",
                  "searched", "risk%", "seconds", "note");
    text += line;
    int lives = 0, life = 0, frames = 0;
    const auto& stats = driver.stats();
    for (size_t i = 0; i < stats.size(); ++i) {
        const LegStats& s = stats[i];
        if (!s.started) continue;
        // The risk column is the share of tried runs of keys that ended hurt or dead: 40 of 160
        // show as 25.0. A leg without any tried runs shows 0.0, which avoids a division by zero.
        std::snprintf(line, sizeof line,
                      "%-3zu %-15s %-8s %5d %6d %6d %6d %6d %7d %9ld %6.1f %8.0f  %s\n", i + 1,
                      route::legs()[i].name.c_str(), s.through ? "yes" : "NO", s.runs, s.livesLost,
                      s.lifeLost, s.hurts, s.closeCalls, s.frames, s.tried,
                      s.tried > 0 ? 100.0 * s.risky / s.tried : 0.0, s.seconds, s.note.c_str());
        text += line;
        lives += s.livesLost;
        life += s.lifeLost;
        frames += s.frames;
    }
    // 3600 frames make a minute at 60 frames a second, so 7200 frames are 2.0 minutes.
    std::snprintf(line, sizeof line,
                  "\nlives lost %d, life points lost %d, frames played %d (%.1f minutes)\n", lives,
                  life, frames, frames / 3600.0);
    text += line;
    // The order matters: a failure outranks game overs, and these outrank the ending, so a
    // playthrough that reached the picture only after a new game is not reported as a full
    // success.
    if (!driver.failure().empty()) {
        text += "result: " + driver.failure() + "\n";
    } else if (driver.gameOvers() > 0) {
        text += "result: " + std::to_string(driver.gameOvers()) +
                " game over(s); after each, the next leg was played in a new game at its "
                "scene with three lives\n";
    } else if (driver.reachedEnding()) {
        text += "result: reached the ending picture\n";
    } else {
        text += "result: stopped after leg " + std::to_string(options.to + 1) + "\n";
    }
    if (!driver.incidents().empty()) {
        text += "\nwhere the player was hurt or died:\n";
        for (const std::string& incident : driver.incidents())
            text += "  " + incident + "\n";
    }
    return text;
}

// The whole text has to be a number within the limits, ends included: "12x" and an empty text are
// refused. value is set in either case, so callers must look at the result before they rely on it.
bool parseNumber(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && value >= low && value <= high;
}

} // namespace

// Exit codes: 2 for a wrong command line, 1 for a playthrough or file that failed, 0 otherwise.
int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--verbose") {
            options.settings.verbose = true;
            continue;
        }
        // Replaying starts as soon as the option is read, so options behind it are not looked at,
        // and the route's own seed is used whatever --seed said. Without a folder it falls through
        // to the message about a missing value.
        if (arg == "--replay" && i + 1 < argc) {
            Replayer replayer(argv[i + 1]);
            if (!replayer.error().empty()) {
                std::fprintf(stderr, "duskmarrow-bot: %s\n", replayer.error().c_str());
                return 1;
            }
            headless::enable();
            headless::seedRandom(route::kSeed);
            headless::setFrameHook([&replayer](int) { replayer.onFrame(); });
            // Nothing else drives the game, so it is played from start to end within this
            // statement. The keyboard, the seed and the hook must therefore be set up before it.
            delete new Game();
            // The hook refers to the local replayer and must be gone before that is destroyed.
            headless::setFrameHook(nullptr);
            return 0;
        }
        // The options handled from here on each take a value, so one check serves them all.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "duskmarrow-bot: %s needs a value\n%s", arg.c_str(), kUsage);
            return 2;
        }
        const char* value = argv[++i];
        long n = 0;
        bool ok = true;
        if (arg == "--report") {
            options.report = value;
        } else if (arg == "--record") {
            options.record = value;
        } else if (arg == "--guides") {
            options.guides = value;
        } else if (arg == "--from") {
            ok = parseNumber(value, 1, 20, n);
            options.from = static_cast<int>(n) - 1;
        } else if (arg == "--to") {
            ok = parseNumber(value, 1, 20, n);
            options.to = static_cast<int>(n) - 1;
        } else if (arg == "--beam") {
            ok = parseNumber(value, 1, 1000, n);
            options.settings.beam = static_cast<int>(n);
        } else if (arg == "--run") {
            ok = parseNumber(value, 2, 16, n);
            options.settings.actionFrames = static_cast<int>(n);
        } else if (arg == "--jobs") {
            ok = parseNumber(value, 1, 64, n);
            options.settings.jobs = static_cast<int>(n);
        } else if (arg == "--seed") {
            ok = parseNumber(value, 0, 4294967295L, n);
            options.seed = static_cast<unsigned>(n);
        } else {
            std::fprintf(stderr, "duskmarrow-bot: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "duskmarrow-bot: bad value for %s\n", arg.c_str());
            return 2;
        }
    }
    // Equal numbers are fine and play a single leg.
    if (options.to < options.from) {
        std::fprintf(stderr, "duskmarrow-bot: --to comes before --from\n");
        return 2;
    }
    // A replay begins at the title with kSeed, so keys recorded from another start or seed would
    // not fit it.
    if (!options.record.empty() && (options.from != 0 || options.seed != route::kSeed)) {
        std::fprintf(stderr, "duskmarrow-bot: a recording starts at the title with the route's "
                             "seed (no --from, no --seed)\n");
        return 2;
    }

    // The parent comes first, since mkdir() makes one level at a time. The results are not looked
    // at because a folder that exists already also counts as an error.
    mkdir("out", 0777);
    mkdir("out/bot", 0777);
    bot::Guides guides;
    std::string error;
    if (!guides.load(options.guides, 4, error)) {
        std::fprintf(stderr, "duskmarrow-bot: %s\n", error.c_str());
        return 1;
    }
    if (!options.record.empty()) mkdir(options.record.c_str(), 0777);

    // Stands outside the loop because the shared memory is set up once, however many games follow.
    bot::Planner::prepare();
    Driver driver(options, guides);
    int from = options.from;
    // Each turn plays one whole game. A second one follows only when the driver names a leg to
    // resume at, after a game over without --record.
    while (true) {
        headless::enable();
        // Seeded again for each game, so that a new game does not depend on how many random
        // numbers the last one used.
        headless::seedRandom(options.seed);
        headless::setFrameHook([&driver](int) { driver.onFrame(); });
        Main::Start start;
        // Leg 0 keeps the default start, so that the game opens with the title, where the driver
        // presses Z.
        if (from > 0) start.scene = route::legs()[from].scene;
        delete new Game(start);
        headless::setFrameHook(nullptr);
        // Has to be read before resume(), which sets it back to -1.
        from = driver.resumeAt();
        if (from < 0) break;
        std::fprintf(stderr, "duskmarrow-bot: game over; a new game starts at leg %d\n", from + 1);
        driver.resume(from);
    }

    const std::string text = reportText(options, driver);
    std::fputs(text.c_str(), stdout);
    std::ofstream out(options.report, std::ios::binary);
    out << text;
    // The report is already on stdout at this point, so a file that cannot be written costs only
    // the exit code.
    if (!out) {
        std::fprintf(stderr, "duskmarrow-bot: cannot write %s\n", options.report.c_str());
        return 1;
    }
    // Success needs a playthrough without failure or game over; lost lives and hurts alone do not
    // change the exit code.
    return driver.failure().empty() && driver.gameOvers() == 0 ? 0 : 1;
}
