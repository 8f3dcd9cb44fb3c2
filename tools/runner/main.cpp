// duskmarrow-headless: runs the real game without a window, as fast as it can,
// driven by a script of key presses, and writes pictures and states on the way.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "RouteKeys.h"
#include "Script.h"
#include "State.h"
#include "app/Game.h"
#include "app/Main.h"
#include "platform/ReplayDeck.h"
#include "platform/ReplayFile.h"
#include "platform/headless/Headless.h"

namespace {

// The ranges and defaults named here are checked or set elsewhere: the options' limits in main,
// the script's in parseScript, the starting values in Main::Start. A change there has to be
// repeated in this text.
const char* const kUsage =
    "usage: duskmarrow-headless [options]\n"
    "Runs the game without a window, with a fixed clock (60 frames = 1000 ms).\n"
    "  --script FILE      lines \"FRAME COMMAND [ARG]\" ('#' starts a comment):\n"
    "                       down KEY, up KEY   hold or release a key (z, x, left, right,\n"
    "                                          up, down, or a key code such as 0x2C)\n"
    "                       close              close the window\n"
    "                       shot FILE.png      save the back buffer\n"
    "                       state FILE.json    write the game state\n"
    "                       pace PERCENT       the game speed chosen in the menu (50 to\n"
    "                                          100), as a recorded game notes it; the\n"
    "                                          fixed clock still moves a frame a frame\n"
    "                     keys and close take effect at the first keyboard refresh after\n"
    "                     frame FRAME; shot and state are taken right after it\n"
    "  --replay FILE      play a recorded game (a .dmreplay file) from its start to its\n"
    "                     last frame; the script's frames count from the replay's start\n"
    "  --verify FILE      replay a recorded game without drawing and print its proof as\n"
    "                     one JSON object: valid (and a reason when the file claims\n"
    "                     what no player's game produces), proved (finished, frames,\n"
    "                     time, splits: what the re-play showed) and stated (speed,\n"
    "                     practice: what the file only claims); the exit status is 0\n"
    "                     for a valid finished run, 1 for any other game, 2 for a\n"
    "                     file refused before it is played\n"
    "  --route DIR        play the route's recorded keys (DIR/*.keys, as the route test\n"
    "                     does) from the title on, the script's keys held as well\n"
    "  --record FILE      keep the game played as a replay file\n"
    "  --keep             keep what the window keeps in the player's data folder\n"
    "                     ($XDG_DATA_HOME/duskmarrow): every game's replay, the game\n"
    "                     to continue, and a finished run as a personal best once\n"
    "                     its replay is verified\n"
    "  --scene N          start at scene code N (1 title, 2-17 stages, 18 ending; default 1)\n"
    "  --lives L          lives at the start (default 3)\n"
    "  --life P           life points at the start (default 3)\n"
    "  --frames N         close the window after N frames\n"
    "  --seed S           seed of the random numbers\n"
    "  --clock real       use the machine's clock instead of the fixed one\n"
    "  --state FILE.json  write the game state when the program ends\n"
    "  --help             show this text\n";

// Returns the exit status 2 along with printing the reason, so main can leave with "return
// failWith(...)".
int failWith(const std::string& reason) {
    std::fprintf(stderr, "duskmarrow-headless: %s\n", reason.c_str());
    return 2;
}

// Accepts a decimal number that fills the whole text and lies between low and high, both included.
// "12x" and "0x10" stop at the x and are refused, and a number too big for long long is caught
// through errno. The value may have been overwritten even when the result is false.
bool parseInt(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

// Binary mode writes the bytes unchanged, which a replay needs and which keeps states equal byte
// for byte.
bool writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
    return static_cast<bool>(out);
}

// What the command line asked for; an empty string means that the option was not given. --replay
// and --verify share the field replay, and verify tells them apart.
struct Options {
    std::string script;
    std::string replay;
    bool verify = false;
    std::string route;
    std::string record;
    std::string stateFile;
    Main::Start start;
    // -1 stands for "not given" here and in seed, because 0 is a real choice for both: no frames
    // at all, or the seed 0.
    long frames = -1;
    long long seed = -1;
    bool realClock = false;
    bool keep = false;
};

// The state when the program ends is the state after the last frame shown.
std::string finalState;
// Set when a picture or state asked for by the script cannot be written. The run goes on, so the
// later events still happen, and the exit status tells of it at the end.
bool failedWrite = false;

} // namespace

// Reads the options and the script first, then sets up the headless platform, the replay and the
// keys, runs the game, and writes the results last. The order matters: bad arguments or a bad
// script end the program before anything is started, and the frame hook must be in place before
// Game is created.
int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Options without a value are handled before the next argument is taken as one; any new
        // switch of this sort belongs here too.
        if (option == "--keep") {
            options.keep = true;
            continue;
        }
        if (i + 1 >= argc) return failWith(option + " needs a value (see --help)");
        const std::string value = argv[++i];
        long long number = 0;
        if (option == "--script") {
            options.script = value;
        } else if (option == "--replay" || option == "--verify") {
            // Both options fill the same field, so a second one would silently replace the first
            // file.
            if (!options.replay.empty()) return failWith("give one --replay or --verify");
            options.replay = value;
            options.verify = option == "--verify";
        } else if (option == "--route") {
            options.route = value;
        } else if (option == "--record") {
            options.record = value;
        } else if (option == "--state") {
            options.stateFile = value;
        } else if (option == "--scene") {
            if (!parseInt(value, 1, 18, number))
                return failWith("--scene needs a code from 1 to 18");
            options.start.scene = static_cast<int>(number);
        } else if (option == "--lives") {
            if (!parseInt(value, 0, 1000000, number))
                return failWith("--lives needs a count of 0 or more");
            options.start.lives = static_cast<int>(number);
        } else if (option == "--life") {
            if (!parseInt(value, 0, 1000000, number))
                return failWith("--life needs a count of 0 or more");
            options.start.life = static_cast<int>(number);
        } else if (option == "--frames") {
            if (!parseInt(value, 0, 1000000000, number))
                return failWith("--frames needs a count of 0 or more");
            options.frames = number;
        } else if (option == "--seed") {
            // The top value is the largest that fits in 32 bits, so the cast to uint32_t further
            // down loses nothing.
            if (!parseInt(value, 0, 4294967295LL, number))
                return failWith("--seed needs a number from 0 to 4294967295");
            options.seed = number;
        } else if (option == "--clock") {
            if (value != "real" && value != "fixed")
                return failWith("--clock takes 'real' or 'fixed'");
            options.realClock = value == "real";
        } else {
            return failWith("unknown option " + option + " (see --help)");
        }
    }

    std::vector<ScriptEvent> events;
    if (!options.script.empty()) {
        std::ifstream in(options.script, std::ios::binary);
        if (!in) return failWith("cannot read the script " + options.script);
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        // The error already begins with "line N:", so the message reads as the file name, the line
        // and the reason.
        if (!parseScript(text.str(), events, error)) return failWith(options.script + " " + error);
    }

    headless::enable();
    headless::setRealClock(options.realClock);
    if (options.seed >= 0) headless::seedRandom(static_cast<uint32_t>(options.seed));
    if (!options.replay.empty()) {
        std::string bytes;
        ReplayFile replay;
        std::string error;
        if (!ReplayFile::readFile(options.replay, bytes, error)) return failWith(error);
        // play is reached only when decode succeeded, and it takes the replay over by move, so the
        // local one must not be used afterwards. Either call leaves its reason in the same error
        // text.
        if (!replay.decode(bytes, error) ||
            !ReplayDeck::instance().play(std::move(replay), false, error))
            return failWith(options.replay + ": " + error);
        // Verifying needs the rules alone: nothing is drawn.
        if (options.verify) headless::setDrawing(false);
    }

    // Applies the events of one frame, in script order. Frame 0 is before the
    // first frame: its keys are already held when the game starts.
    size_t next = 0;
    // The position in next lives outside the lambda, so each call goes on where the last one
    // stopped and no event runs twice. This works only on events sorted by frame. With events at
    // 0, 5 and 5, the call for frame 4 stops at the first 5, and the call for frame 5 runs both.
    auto runEvents = [&](int frame) {
        for (; next < events.size(); ++next) {
            const ScriptEvent& event = events[next];
            // Comparing with > and not != means that events of a frame for which there was no call
            // are still run at the next one.
            if (event.frame > frame) break;
            switch (event.kind) {
            case ScriptEvent::KEY_DOWN:
                headless::setKey(event.key, true);
                break;
            case ScriptEvent::KEY_UP:
                headless::setKey(event.key, false);
                break;
            case ScriptEvent::CLOSE:
                headless::closeWindow();
                break;
            case ScriptEvent::SHOT:
                // A picture that cannot be saved is reported at once but does not stop the game.
                if (!headless::saveShot(event.file)) {
                    std::fprintf(stderr, "duskmarrow-headless: cannot write %s\n",
                                 event.file.c_str());
                    failedWrite = true;
                }
                break;
            case ScriptEvent::PACE:
                ReplayDeck::instance().notePace(event.percent);
                break;
            case ScriptEvent::STATE:
                if (!writeFile(event.file, stateJson(frame))) {
                    std::fprintf(stderr, "duskmarrow-headless: cannot write %s\n",
                                 event.file.c_str());
                    failedWrite = true;
                }
                break;
            }
        }
    };
    // Declared out here because the frame hook keeps a reference to it for as long as the game
    // runs.
    RouteKeys routeKeys;
    if (!options.route.empty()) {
        std::string error;
        if (!routeKeys.load(options.route, error)) return failWith(error);
        // The keys were chosen for one course of random numbers, the one route-script seeds as
        // well. A seed given on the command line still wins.
        if (options.seed < 0) headless::seedRandom(route::kSeed);
    }
    // Switched on before Game is created, so that the game is noted from its first frame.
    if (!options.record.empty()) ReplayDeck::instance().setRecording(true);
    if (options.keep) ReplayDeck::instance().reset(true);

    // A script may list its frames in any order, but runEvents needs them ascending. The sort must
    // be stable: for "10 down z" followed by "10 up z", swapping the two would leave the key held.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    // Has to come after the sort and before Game is created, so that keys of frame 0 are down from
    // the start.
    runEvents(0);
    // The hook runs only after a frame, too late for a limit of 0, so the window is closed here.
    if (options.frames == 0) headless::closeWindow();
    // This is what --state writes if the game ends without showing a frame.
    if (!options.stateFile.empty()) finalState = stateJson(0);

    // The order inside is part of the behaviour. The route's keys are set first and the script's
    // events follow; the state is taken last, so it includes what both of them did.
    headless::setFrameHook([&](int frame) {
        if (!options.route.empty()) routeKeys.onFrame();
        runEvents(frame);
        if (options.frames >= 0 && frame >= options.frames) headless::closeWindow();
        // Taken anew after each frame because the game is already deleted when the program gets to
        // write the file. The work is skipped without --state.
        if (!options.stateFile.empty()) finalState = stateJson(frame);
    });

    // The whole game runs within this statement, calling the hook after each frame; what follows
    // sees only what the run left behind.
    delete new Game(options.start);
    // The hook refers to local variables of main, so it must not outlive them.
    headless::setFrameHook(nullptr);

    // Verifying ends here with its own exit status, ahead of the files for --record and --state.
    if (options.verify) {
        const ReplayDeck::Run& run = ReplayDeck::instance().run();
        std::fputs(ReplayDeck::runJson(run).c_str(), stdout);
        // Output is buffered, so a full disk or a closed pipe may show only at the flush. Without
        // this test the caller could get status 0 and no proof.
        if (std::fflush(stdout) != 0) return failWith("cannot write the run");
        return ReplayDeck::finishedRun(run) ? 0 : 1;
    }
    if (!options.record.empty()) {
        const ReplayFile& played = ReplayDeck::instance().current();
        // A run that never left the menus has no frames to keep, and this is reported instead of
        // leaving an empty replay behind.
        if (played.frames() == 0) return failWith("no game was played to record");
        if (!writeFile(options.record, played.encode()))
            return failWith("cannot write " + options.record);
    }
    if (!options.stateFile.empty() && !writeFile(options.stateFile, finalState)) {
        return failWith("cannot write " + options.stateFile);
    }
    // A picture or state lost during the run gives 1, while a failure to write the recording or
    // the final state has already returned 2.
    return failedWrite ? 1 : 0;
}
