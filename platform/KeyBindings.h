// The five keys the game is played with, as the player has bound them in
// keys.conf: lines such as "jump = Space" with SDL's key names. The game still
// sees its own keys (the arrows, Z, X and Down); a key bound to an action
// stands in for that action's key, and the key it replaced does nothing.
#pragma once

#include <SDL.h>

#include <functional>
#include <istream>
#include <string>
#include <vector>

class KeyBindings {
  public:
    enum Action { Left, Right, Jump, Shoot, Door, kActions };

    struct Problem {
        int line; // 0: the file as a whole
        std::string what;
    };

    // Files larger than this are not read.
    static constexpr size_t kMaxFileBytes = 64 * 1024;

    // The arrows, Z, X and Down.
    KeyBindings();
    // The keys of the player's settings, in the order of the actions.
    explicit KeyBindings(const SDL_Scancode (&keys)[kActions]);

    // The name of an action as the files write it ("left" ... "door"), and the
    // action a (lowered) name gives, -1 for none.
    static const char* actionName(int action);
    static int actionNamed(const std::string& name);
    // The arrows, Z, X and Down, by action.
    static SDL_Scancode defaultKey(int action);

    // One "name = value" line of a settings file: its number, its name in
    // lower case and its value, both trimmed.
    struct Line {
        int number;
        std::string name;
        std::string value;
    };
    // Text without the spaces, tabs and carriage returns around it; text with
    // A-Z in lower case.
    static std::string trimmed(const std::string& text);
    static std::string lowered(std::string text);
    // A file's text up to one byte past kMaxFileBytes: enough to tell that a
    // huge file is too large without reading it whole.
    static std::string readText(std::istream& file);
    // Hands each line of a settings file to `use`, in order (keys.conf and
    // settings.conf are written alike), listing each problem: a text over
    // kMaxFileBytes is not read, blank lines and lines starting with '#' are
    // passed over, a line holding bytes that are not text or no '=' (`shape`
    // says what was expected) is a problem and left out.
    static void readLines(const std::string& text, const char* shape,
                          std::vector<Problem>* problems,
                          const std::function<void(const Line&)>& use);
    // The key an SDL key name gives. A name SDL does not know, or a key kept
    // for pausing (Escape) or the full screen (F11), gives the problem to
    // name instead and false.
    static bool readKey(const std::string& name, SDL_Scancode* key, std::string* problem);

    // The bindings a keys.conf text gives. Blank lines and lines starting with
    // '#' are passed over; a bad line (no '=', an unknown action or key, a key
    // already bound, Escape or F11, bytes that are not text) is listed among
    // the problems and ignored; the rest still count.
    static KeyBindings parse(const std::string& text, std::vector<Problem>* problems);

    // Reads the older keys file (PlayerFiles::keysFile) and writes each
    // problem once on standard error; no file gives the defaults, silently.
    static KeyBindings load();

    SDL_Scancode key(Action action) const { return keys_[action]; }
    // The DirectInput code the game reads for a key held down: the action's
    // own key for a bound key, 0 for a default key that was bound elsewhere,
    // otherwise the key's own code.
    int gameCode(SDL_Scancode scancode) const;

  private:
    SDL_Scancode keys_[kActions];
};
