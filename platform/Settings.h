// The player's own settings, kept between runs in one plain text file,
// $XDG_CONFIG_HOME/duskmarrow/settings.conf (by default under ~/.config):
// the music and effects volumes, window or fullscreen, the picture mode, the
// window's size and place, the game's pace, the timer, the size of the touch
// controls, the keys and pad buttons of the five actions, and the leaderboard
// the best run is sent to (set in the file only, shown in no option screen).
// Lines read "name = value"; '#' starts a comment line. A line that cannot be
// used is named with its number and that setting keeps its default.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/KeyBindings.h"

struct Settings {
    // The five actions of play, in the order of the key bindings.
    enum Action { Left, Right, Jump, Shoot, Door, kActions };
    // Volume steps: 0 is silent, each step up is 3 dB louder, 10 is full.
    static constexpr int kSteps = 10;
    static constexpr double kDecibelsPerStep = 3.0;
    // Files larger than this are not read.
    static constexpr size_t kMaxFileBytes = KeyBindings::kMaxFileBytes;

    // A line that could not be used (0: the file as a whole); read as the
    // key bindings read theirs.
    using Problem = KeyBindings::Problem;

    int music = kSteps;
    int effects = kSteps;
    bool fullscreen = false;
    // The picture at the largest whole-number enlargement, centred, rather
    // than filling the largest 4:3 area.
    bool sharp = false;
    // The window's size in screen pixels (0: the game's own 640 x 480) and
    // its place on the desktop (when placed).
    int windowWidth = 0;
    int windowHeight = 0;
    bool placed = false;
    int windowX = 0;
    int windowY = 0;
    // The game's pace in percent, 50 to 100 in steps of 10: the time between
    // updates is lengthened, every update stays the same update.
    static constexpr int kSlowestSpeed = 50;
    int speed = 100;
    // The run's own timer over the picture.
    bool timer = false;
    // The size of the page's touch controls.
    enum TouchSize { SmallTouch, MediumTouch, LargeTouch };
    int touchSize = MediumTouch;
    static const char* touchSizeName(int size);
    // The ghost raced in each new game: none, the personal best's run, or
    // the run last chosen from a list (ghostRun, a replay file, kept when the
    // ghost is set otherwise so that the option can offer it again).
    enum GhostChoice { NoGhost, BestGhost, RunGhost };
    int ghost = NoGhost;
    std::string ghostRun;
    SDL_Scancode keys[kActions];
    SDL_GameControllerButton buttons[kActions];
    // The leaderboard's address ("board = http://host:port", "": none) and
    // the name runs are sent under ("": the login name).
    std::string board;
    std::string boardName;
    // The name runs are sent under: boardName, else $USER, else "player".
    std::string boardNameOrLogin() const;

    // The defaults: full volumes, a 640 x 480 window, the filling picture,
    // the arrows, Z, X and Down, and on a pad the d-pad, A and X.
    Settings();

    static const char* actionName(int action);
    static SDL_Scancode defaultKey(int action);
    static SDL_GameControllerButton defaultButton(int action);
    // Keys and buttons kept for the menu and the full screen, never bound:
    // Escape and F11; the pad's Back and Guide.
    static bool keyReserved(SDL_Scancode key);
    static bool buttonReserved(SDL_GameControllerButton button);
    // The amplitude factor of a volume step: 0 silent, 10 full, 3 dB a step.
    static float stepGain(int step);

    // The settings a file's text gives, each problem listed (when asked for).
    static Settings parse(const std::string& text, std::vector<Problem>* problems);
    // The text of a file that gives back these settings.
    std::string format() const;

    // What binding a key or a button to an action did.
    enum class Bind { Bound, Swapped, Refused };
    // Binds the key to the action. A key another action has is swapped: that
    // action takes this one's old key, so no action is ever left without one.
    // `other` is set to the action swapped with.
    Bind bindKey(int action, SDL_Scancode key, int* other = nullptr);
    Bind bindButton(int action, SDL_GameControllerButton button, int* other = nullptr);
    void resetControls();

    // The file (PlayerFiles::settingsFile); "" when the environment does not
    // say where the player's config folder is.
    static std::string path();
    // Reads the file, naming each problem once on standard error. Sets
    // *found to whether there was a file to read.
    static Settings load(bool* found = nullptr);
    // Writes the file whole to a temporary file beside it, then puts it in the
    // old one's place, so that a crash or a full disk never leaves half a
    // file. False when it could not be written; the first failure of a run is
    // named on standard error, saying that settings will not be kept.
    bool save() const;
};

bool operator==(const Settings& a, const Settings& b);
