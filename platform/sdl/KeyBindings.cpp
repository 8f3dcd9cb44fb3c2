/*
 * Decides which keyboard key serves each action and translates scancodes into the codes the game
 * knows. load() reads the player's file, parse() lays its lines over the default keys, and
 * gameCode() presents a chosen key as that action's default key, so the game needs no knowledge of
 * the bindings. A bad line costs only itself: it is reported, and the action keeps the key it had
 * before.
 */
#include "platform/sdl/KeyBindings.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/sdl/KeyCodes.h"

namespace {

// Both tables and keys_ share one index, so their order must change together.
const char* const kActionNames[KeyBindings::kActions] = {"left", "right", "jump", "shoot", "door"};
const SDL_Scancode kDefaults[KeyBindings::kActions] = {
    SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_DOWN};

std::string trimmed(const std::string& text) {
    // The carriage return is trimmed too, so files with Windows line endings read the same.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace

KeyBindings::KeyBindings() {
    for (int a = 0; a < kActions; ++a)
        keys_[a] = kDefaults[a];
}

KeyBindings::KeyBindings(const SDL_Scancode (&keys)[kActions]) {
    for (int a = 0; a < kActions; ++a)
        keys_[a] = keys[a];
}

KeyBindings KeyBindings::parse(const std::string& text, std::vector<Problem>* problems) {
    KeyBindings bindings;
    auto bad = [problems](int line, const std::string& what) {
        if (problems != nullptr) problems->push_back({line, what});
    };
    if (text.size() > kMaxFileBytes) {
        bad(0, "larger than 64 KiB; not read");
        return bindings;
    }
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        bool binary = false;
        // The cast matters: where char is signed, the bytes of a UTF-8 key name would be negative
        // and count as control characters.
        for (const char c : line)
            binary = binary || (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r');
        if (binary) {
            bad(number, "not text");
            continue;
        }
        const std::string content = trimmed(line);
        if (content.empty() || content[0] == '#') continue;
        const size_t equals = content.find('=');
        if (equals == std::string::npos) {
            bad(number, "expected \"action = key\"");
            continue;
        }
        const std::string action = lowered(trimmed(content.substr(0, equals)));
        // Split at the first equals sign, so "jump = =" still names the = key. The case is kept
        // for messages, as SDL compares key names without regard to it.
        const std::string keyName = trimmed(content.substr(equals + 1));
        int which = -1;
        for (int a = 0; a < kActions; ++a) {
            if (action == kActionNames[a]) which = a;
        }
        if (which < 0) {
            bad(number, "unknown action \"" + action + "\" (left, right, jump, shoot or door)");
            continue;
        }
        const SDL_Scancode key = SDL_GetScancodeFromName(keyName.c_str());
        if (key == SDL_SCANCODE_UNKNOWN) {
            bad(number, "unknown key \"" + keyName + "\"");
            continue;
        }
        if (key == SDL_SCANCODE_ESCAPE || key == SDL_SCANCODE_F11) {
            bad(number, keyName + " is kept for " +
                            (key == SDL_SCANCODE_ESCAPE ? "pausing" : "the full screen"));
            continue;
        }
        // The check is against the bindings as they stand so far, defaults included, so the order
        // of lines matters: "left = X" is refused while X still shoots, but accepted after "shoot
        // = C".
        int holder = -1;
        for (int a = 0; a < kActions; ++a) {
            if (a != which && bindings.keys_[a] == key) holder = a;
        }
        if (holder >= 0) {
            bad(number, keyName + " is already the " + kActionNames[holder] + " key");
            continue;
        }
        bindings.keys_[which] = key;
    }
    return bindings;
}

std::string KeyBindings::configPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME; with neither usable the path is
    // empty and load() keeps the defaults.
    if (config != nullptr && config[0] == '/') return std::string(config) + "/duskmarrow/keys.conf";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return "";
    return std::string(home) + "/.config/duskmarrow/keys.conf";
}

KeyBindings KeyBindings::load() {
    const std::string path = configPath();
    std::ifstream file(path, std::ios::binary);
    if (path.empty() || !file) return KeyBindings();
    // Read one byte past the limit, so that a huge file is never read whole.
    std::string text(kMaxFileBytes + 1, '\0');
    file.read(&text[0], static_cast<std::streamsize>(text.size()));
    // Reading a shorter file stops early, and gcount tells how many bytes came. A file past the
    // limit keeps its extra byte, which makes parse() refuse it.
    text.resize(static_cast<size_t>(file.gcount()));
    std::vector<Problem> problems;
    KeyBindings bindings = parse(text, &problems);
    for (const Problem& problem : problems) {
        if (problem.line == 0) {
            std::fprintf(stderr, "duskmarrow: %s: %s\n", path.c_str(), problem.what.c_str());
        } else {
            std::fprintf(stderr, "duskmarrow: %s line %d: %s; line ignored\n", path.c_str(),
                         problem.line, problem.what.c_str());
        }
    }
    return bindings;
}

int KeyBindings::gameCode(SDL_Scancode scancode) const {
    for (int a = 0; a < kActions; ++a) {
        // With jump bound to C, C gives the code of Z, the default jump key.
        if (keys_[a] == scancode) return platform::directInputCode(kDefaults[a]);
    }
    for (int a = 0; a < kActions; ++a) {
        // A default key that no longer serves an action must go dead: with jump on C, passing Z
        // through would leave two jump keys.
        if (kDefaults[a] == scancode) return 0;
    }
    return platform::directInputCode(scancode);
}
