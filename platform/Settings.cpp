/*
 * Keeps the player's settings and moves them between memory and a text of "name = value" lines.
 * load reads the file and gives it to parse, which starts from the defaults and replaces a value
 * only once its line has passed its check, so a bad line costs no more than itself. format writes
 * the text that parse reads back; save and the equality test both rest on it, so a setting left
 * out of format is neither kept nor seen to differ. Parsing and rebinding both keep one rule: no
 * two actions share a key or a button.
 */
#include "platform/Settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/KeyBindings.h"
#include "platform/PlayerFiles.h"
#include "platform/State.h"

namespace {

// Action numbers pass between the two classes unconverted, so both must order the actions alike.
// The check covers the count and the place of Door; a reordering of the others has to be matched
// by hand.
static_assert(static_cast<int>(Settings::kActions) == static_cast<int>(KeyBindings::kActions) &&
                  static_cast<int>(Settings::Door) == static_cast<int>(KeyBindings::Door),
              "the settings and the key bindings name the actions alike");
// Indexed by action number. No two may be alike, because settleClashes falls back on these and
// ends only when the defaults are distinct.
const SDL_GameControllerButton kDefaultButtons[Settings::kActions] = {
    SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_DPAD_DOWN};

// The message for a bad window line in parse spells out both limits, so they change together with
// it.
constexpr int kMinWindow = 160;
constexpr int kMaxWindow = 16384;
// Applied on both sides of zero: a screen left of or above the main one has negative coordinates.
constexpr int kMaxPlace = 65536;

std::string trimmed(const std::string& text) {
    return KeyBindings::trimmed(text);
}

// A whole number from lo to hi written alone (sign allowed), or false.
bool readNumber(const std::string& text, int lo, int hi, int* out) {
    if (text.empty() || text.size() > 12) return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // A sign needs a digit after it, so "-" alone is refused while "+5" reads as 5.
    if (i == text.size()) return false;
    long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    if (text[0] == '-') value = -value;
    // The result is written only after the range check, so a refused text leaves the caller's
    // number as it was.
    if (value < lo || value > hi) return false;
    *out = static_cast<int>(value);
    return true;
}

// Two numbers separated by the given character (spaces around it allowed).
bool readPair(const std::string& text, char between, int lo, int hi, int* a, int* b) {
    // The first separator splits the text. A second one lands in the right half and is refused
    // there: "800 x 600 x 2" leaves "600 x 2", which is no number. When only the right half fails,
    // the first number has already been written, so callers pass scratch variables.
    const size_t at = text.find(between);
    if (at == std::string::npos) return false;
    return readNumber(trimmed(text.substr(0, at)), lo, hi, a) &&
           readNumber(trimmed(text.substr(at + 1)), lo, hi, b);
}

// Undoes the later of two file lines that gave two actions the same key or
// button, until no two share one; the defaults never share.
template <typename T>
void settleClashes(T* values, T (*defaultOf)(int), int* lines, std::vector<Settings::Problem>* out,
                   const char* what) {
    // The scan starts over after each undo, since the default just put back may be what the file
    // gave to another action. It ends because every undo turns a value from the file into a
    // default, and two defaults never clash.
    for (bool clash = true; clash;) {
        clash = false;
        for (int a = 0; a < Settings::kActions && !clash; ++a) {
            for (int b = a + 1; b < Settings::kActions && !clash; ++b) {
                if (values[a] != values[b]) continue;
                clash = true;
                const int undo = lines[a] > lines[b] ? a : b;
                const int kept = undo == a ? b : a;
                if (out != nullptr) {
                    out->push_back({lines[undo], std::string("that ") + what + " is already the " +
                                                     KeyBindings::actionName(kept) + " " + what});
                }
                values[undo] = defaultOf(undo);
                // Marks the value as a default, so that if it clashes again the other action gives
                // way.
                lines[undo] = 0;
            }
        }
    }
}

// The longest name a leaderboard takes.
constexpr size_t kMaxBoardName = 32;

// An http or https address with a host, and no spaces or quotes in it.
bool boardAddress(const std::string& text) {
    const std::string lower = KeyBindings::lowered(text);
    size_t host = 0;
    if (lower.rfind("http://", 0) == 0)
        host = 7;
    else if (lower.rfind("https://", 0) == 0)
        host = 8;
    else
        return false;
    if (host >= text.size() || text[host] == '/' || text[host] == ':') return false;
    // Read as unsigned so that bytes from 0x80 up compare as large numbers and fall to the last
    // test; control characters fall to the first.
    for (unsigned char c : text)
        if (c <= ' ' || c == '"' || c == '\\' || c >= 0x7f) return false;
    return true;
}

} // namespace

Settings::Settings() {
    resetControls();
}

const char* Settings::actionName(int action) {
    return KeyBindings::actionName(action);
}

SDL_Scancode Settings::defaultKey(int action) {
    return KeyBindings::defaultKey(action);
}

// The action indexes the table unchecked, so it must be from 0 to kActions - 1.
SDL_GameControllerButton Settings::defaultButton(int action) {
    return kDefaultButtons[action];
}

// SDL_SCANCODE_UNKNOWN is SDL's value for no key; binding it would leave the action without one.
bool Settings::keyReserved(SDL_Scancode key) {
    return key == SDL_SCANCODE_ESCAPE || key == SDL_SCANCODE_F11 || key == SDL_SCANCODE_UNKNOWN;
}

// The two comparisons also refuse numbers outside SDL's range of buttons, so a refused value never
// reaches the buttons array.
bool Settings::buttonReserved(SDL_GameControllerButton button) {
    return button == SDL_CONTROLLER_BUTTON_BACK || button == SDL_CONTROLLER_BUTTON_GUIDE ||
           button <= SDL_CONTROLLER_BUTTON_INVALID || button >= SDL_CONTROLLER_BUTTON_MAX;
}

float Settings::stepGain(int step) {
    // Step 0 is true silence, where the formula below would still leave a faint sound: ten steps
    // of 3 dB are -30 dB, a gain of about 0.03.
    if (step <= 0) return 0.0f;
    if (step >= kSteps) return 1.0f;
    // Decibels become an amplitude as ten to the power of dB / 20. At 3 dB a step, two steps below
    // the top is -6 dB, a gain of about 0.5.
    return static_cast<float>(std::pow(10.0, -(kSteps - step) * kDecibelsPerStep / 20.0));
}

void Settings::resetControls() {
    for (int a = 0; a < kActions; ++a) {
        keys[a] = KeyBindings::defaultKey(a);
        buttons[a] = kDefaultButtons[a];
    }
}

// Never fails as a whole: whatever the text holds, usable settings come back. When a setting is
// given twice, the last good line counts. problems may be null, and the complaints are then
// dropped.
Settings Settings::parse(const std::string& text, std::vector<Problem>* problems) {
    Settings settings;
    auto bad = [problems](int line, const std::string& what) {
        if (problems != nullptr) problems->push_back({line, what});
    };
    // The line that last set each action, 0 for none, by which settleClashes later picks the one
    // to undo.
    int keyLines[kActions] = {};
    int buttonLines[kActions] = {};
    // A return inside this callback leaves only the line at hand; the values set by earlier lines
    // stay.
    KeyBindings::readLines(text, "name = value", problems, [&](const KeyBindings::Line& line) {
        const int number = line.number;
        const std::string& name = line.name;
        const std::string& value = line.value;
        // Fixed words are compared in lower case. Free text, such as the ghost run and the board
        // name, is taken from value so that its capitals survive.
        const std::string word = KeyBindings::lowered(value);
        int number1 = 0, number2 = 0;
        if (name == "music" || name == "effects") {
            if (!readNumber(value, 0, kSteps, &number1)) {
                bad(number, name + " must be a whole number from 0 to 10");
                return;
            }
            (name == "music" ? settings.music : settings.effects) = number1;
        } else if (name == "display") {
            if (word != "window" && word != "fullscreen") {
                bad(number, "display must be window or fullscreen");
                return;
            }
            settings.fullscreen = word == "fullscreen";
        } else if (name == "picture") {
            if (word != "fill" && word != "sharp") {
                bad(number, "picture must be fill or sharp");
                return;
            }
            settings.sharp = word == "sharp";
        } else if (name == "speed") {
            // The range alone would let 75 through; it leaves 5 when divided by 10 and is refused.
            if (!readNumber(value, kSlowestSpeed, 100, &number1) || number1 % 10 != 0) {
                bad(number, "speed must be 50, 60, 70, 80, 90 or 100");
                return;
            }
            settings.speed = number1;
        } else if (name == "timer") {
            if (word != "on" && word != "off") {
                bad(number, "timer must be on or off");
                return;
            }
            settings.timer = word == "on";
        } else if (name == "ghost") {
            if (word != "off" && word != "best" && word != "run") {
                bad(number, "ghost must be off, best or run");
                return;
            }
            settings.ghost = word == "best" ? BestGhost : word == "run" ? RunGhost : NoGhost;
        } else if (name == "ghost run") {
            if (value.empty()) {
                bad(number, "ghost run must name a replay file");
                return;
            }
            settings.ghostRun = value;
        } else if (name == "touch") {
            // Matching against touchSizeName keeps the words in one place for reading and writing.
            // The loop needs the sizes to be consecutive numbers, and -1 stands for no match.
            int size = -1;
            for (int t = SmallTouch; t <= LargeTouch; ++t) {
                if (word == touchSizeName(t)) size = t;
            }
            if (size < 0) {
                bad(number, "touch must be small, medium or large");
                return;
            }
            settings.touchSize = size;
        } else if (name == "window") {
            // The lowered word is used so that "800 X 600" is split at its x as well.
            if (!readPair(word, 'x', kMinWindow, kMaxWindow, &number1, &number2)) {
                bad(number, "window must be a size such as 800 x 600, from 160 to 16384");
                return;
            }
            settings.windowWidth = number1;
            settings.windowHeight = number2;
        } else if (name == "place") {
            if (!readPair(value, ',', -kMaxPlace, kMaxPlace, &number1, &number2)) {
                bad(number, "place must be two numbers such as 100, 80");
                return;
            }
            // A flag of its own is needed because 0, 0 is a real place for a window and cannot
            // stand for "none saved".
            settings.placed = true;
            settings.windowX = number1;
            settings.windowY = number2;
        } else if (name == "board") {
            if (!boardAddress(value)) {
                bad(number, "board must be an address such as http://127.0.0.1:8080");
                return;
            }
            settings.board = value;
        } else if (name == "board name") {
            if (value.empty() || value.size() > kMaxBoardName) {
                bad(number, "board name must be 1 to 32 characters");
                return;
            }
            settings.boardName = value;
        } else if (name.rfind("key ", 0) == 0 || name.rfind("pad ", 0) == 0) {
            // Both prefixes are four characters long with their space, so the first letter tells
            // them apart and the rest names the action: "key jump" leaves "jump".
            const bool key = name[0] == 'k';
            const int action = KeyBindings::actionNamed(trimmed(name.substr(4)));
            if (action < 0) {
                bad(number,
                    "unknown action in \"" + name + "\" (left, right, jump, shoot or door)");
                return;
            }
            if (key) {
                // Read into a local first, so a key that is refused leaves the action's earlier
                // key in place.
                SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
                std::string problem;
                if (!KeyBindings::readKey(value, &code, &problem)) {
                    bad(number, problem);
                    return;
                }
                settings.keys[action] = code;
                keyLines[action] = number;
            } else {
                // SDL's own button names are lower case, such as "dpleft", hence the lowered word.
                const SDL_GameControllerButton button =
                    SDL_GameControllerGetButtonFromString(word.c_str());
                // buttonReserved covers the invalid button too; it is tested by name here so that
                // the message can tell an unknown button from a reserved one.
                if (button == SDL_CONTROLLER_BUTTON_INVALID || buttonReserved(button)) {
                    bad(number, button == SDL_CONTROLLER_BUTTON_INVALID
                                    ? "unknown pad button \"" + value + "\""
                                    : value + " is kept for the menu");
                    return;
                }
                settings.buttons[action] = button;
                buttonLines[action] = number;
            }
        } else {
            bad(number, "unknown setting \"" + name + "\"");
        }
    });
    // Clashes wait until every line is read, because a file may exchange two keys: after the line
    // giving left the key of right, both hold the same one until the next line gives right the key
    // of left.
    std::vector<Problem> clashes;
    settleClashes(settings.keys, defaultKey, keyLines, &clashes, "key");
    settleClashes(settings.buttons, defaultButton, buttonLines, &clashes, "button");
    for (const Problem& clash : clashes)
        bad(clash.line, clash.what);
    return settings;
}

// Any number that is neither small nor large is called medium, so format always has a word that
// parse accepts.
const char* Settings::touchSizeName(int size) {
    switch (size) {
    case SmallTouch:
        return "small";
    case LargeTouch:
        return "large";
    default:
        return "medium";
    }
}

std::string Settings::format() const {
    std::ostringstream out;
    out << "# Duskmarrow settings, written by the game when its menu closes and when it ends.\n"
        << "# Volumes from 0 (silent) to 10, 3 dB a step.\n"
        << "music = " << music << "\n"
        << "effects = " << effects << "\n"
        << "display = " << (fullscreen ? "fullscreen" : "window") << "\n"
        << "picture = " << (sharp ? "sharp" : "fill") << "\n"
        << "# The game's pace in percent: 50 to 100, in steps of 10.\n"
        << "speed = " << speed << "\n"
        << "timer = " << (timer ? "on" : "off") << "\n"
        << "touch = " << touchSizeName(touchSize) << "\n"
        << "# The ghost raced: off, best (the personal best) or run (the ghost run below).\n"
        << "ghost = "
        << (ghost == BestGhost  ? "best"
            : ghost == RunGhost ? "run"
                                : "off")
        << "\n";
    // Left out while empty, as are the board and its name below, because parse refuses each of
    // these with an empty value.
    if (!ghostRun.empty()) out << "ghost run = " << ghostRun << "\n";
    // A size of 0 means none has been saved, and parse would refuse it as below the smallest
    // window.
    if (windowWidth > 0 && windowHeight > 0)
        out << "window = " << windowWidth << " x " << windowHeight << "\n";
    if (placed) out << "place = " << windowX << ", " << windowY << "\n";
    for (int a = 0; a < kActions; ++a)
        out << "key " << actionName(a) << " = " << SDL_GetScancodeName(keys[a]) << "\n";
    for (int a = 0; a < kActions; ++a)
        out << "pad " << actionName(a) << " = " << SDL_GameControllerGetStringForButton(buttons[a])
            << "\n";
    if (!board.empty()) out << "board = " << board << "\n";
    if (!boardName.empty()) out << "board name = " << boardName << "\n";
    return out.str();
}

// An empty USER counts as a missing one, so the result is never empty. The login is not stored in
// boardName, so format does not write it to the file.
std::string Settings::boardNameOrLogin() const {
    if (!boardName.empty()) return boardName;
    const char* login = std::getenv("USER");
    if (login != nullptr && *login != '\0') return login;
    return "player";
}

// When another action holds the key, the two trade, so neither is left without one: with left on A
// and right on D, binding left to D puts right on A. other is written only on a swap. Since no two
// actions share a key, the first holder found is the only one.
Settings::Bind Settings::bindKey(int action, SDL_Scancode key, int* other) {
    if (action < 0 || action >= kActions || keyReserved(key)) return Bind::Refused;
    for (int a = 0; a < kActions; ++a) {
        if (a != action && keys[a] == key) {
            keys[a] = keys[action];
            keys[action] = key;
            if (other != nullptr) *other = a;
            return Bind::Swapped;
        }
    }
    keys[action] = key;
    return Bind::Bound;
}

// The same trade as in bindKey, for pad buttons; binding an action to the button it already has
// changes nothing and returns Bound.
Settings::Bind Settings::bindButton(int action, SDL_GameControllerButton button, int* other) {
    if (action < 0 || action >= kActions || buttonReserved(button)) return Bind::Refused;
    for (int a = 0; a < kActions; ++a) {
        if (a != action && buttons[a] == button) {
            buttons[a] = buttons[action];
            buttons[action] = button;
            if (other != nullptr) *other = a;
            return Bind::Swapped;
        }
    }
    buttons[action] = button;
    return Bind::Bound;
}

std::string Settings::path() {
    return PlayerFiles::settingsFile();
}

Settings Settings::load(bool* found) {
    if (found != nullptr) *found = false;
    const std::string file = path();
    struct stat info {};
    // A file that is not there is no problem: the defaults come back without a message and found
    // stays false.
    if (file.empty() || stat(file.c_str(), &info) != 0) return Settings();
    if (found != nullptr) *found = true;
    // Checked before opening, since on some systems a folder can be opened for reading and would
    // only fail later. found is already true here: it tells that something is at the path, not
    // that it could be read.
    if (!S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "duskmarrow: %s is not a file; the default settings are used\n",
                     file.c_str());
        return Settings();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "duskmarrow: cannot read %s (%s); the default settings are used\n",
                     file.c_str(), std::strerror(errno));
        return Settings();
    }
    std::vector<Problem> problems;
    Settings settings = parse(KeyBindings::readText(in), &problems);
    for (const Problem& problem : problems) {
        if (problem.line == 0) {
            std::fprintf(stderr, "duskmarrow: %s: %s; the default settings are used\n",
                         file.c_str(), problem.what.c_str());
        } else {
            std::fprintf(stderr, "duskmarrow: %s line %d: %s; the default is used\n", file.c_str(),
                         problem.line, problem.what.c_str());
        }
    }
    return settings;
}

bool Settings::save() const {
    // A reference into the state shared across the program, so that repeated saves to an
    // unwritable place complain once. A later save that succeeds does not clear it.
    bool& reported = platform::state().settingsUnwritableSaid;
    const std::string file = path();
    // Filled in beforehand for the case of an empty path, where writeWhole is not called and could
    // give no reason.
    std::string failure = PlayerFiles::configFolderMissing();
    if (!file.empty() && PlayerFiles::writeWhole(file, format(), failure)) return true;
    if (!reported) {
        reported = true;
        std::fprintf(stderr, "duskmarrow: cannot write %s (%s); settings will not be kept\n",
                     file.empty() ? "the settings" : file.c_str(), failure.c_str());
    }
    return false;
}

// Compares what would be written, so differences that never reach the file do not count: two
// settings with different windowX are equal while neither is placed.
bool operator==(const Settings& a, const Settings& b) {
    return a.format() == b.format();
}
