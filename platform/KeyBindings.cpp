/*
 * Turns the text of a keys file into key bindings, and a pressed key into the code the game reads.
 * Loading takes a bounded amount of text and starts from the defaults; each line is cleaned and
 * split, then its action and key are checked against the bindings made so far. A refused line
 * leaves those bindings as they were, so the order of the lines matters.
 */
#include "platform/KeyBindings.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/KeyCodes.h"
#include "platform/PlayerFiles.h"

namespace {

// Both tables are indexed by Action and must keep the enum's order: entry 2 is jump, with Z as its
// default.
const char* const kActionNames[KeyBindings::kActions] = {"left", "right", "jump", "shoot", "door"};
const SDL_Scancode kDefaults[KeyBindings::kActions] = {
    SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_DOWN};

} // namespace

KeyBindings::KeyBindings() {
    for (int a = 0; a < kActions; ++a)
        keys_[a] = kDefaults[a];
}

// Takes the keys as given, without parse's checks; if two actions share a key, gameCode answers
// for the lower-numbered one.
KeyBindings::KeyBindings(const SDL_Scancode (&keys)[kActions]) {
    for (int a = 0; a < kActions; ++a)
        keys_[a] = keys[a];
}

std::string KeyBindings::trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    // Text of blanks alone has no first character, and passing npos on to substr would throw.
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string KeyBindings::lowered(std::string text) {
    // Only ASCII capitals change, whatever the locale, so the bytes of UTF-8 letters stay intact.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

const char* KeyBindings::actionName(int action) {
    return action >= 0 && action < kActions ? kActionNames[action] : "";
}

// The comparison is exact, so "Jump" is found only once lowered, as readLines does.
int KeyBindings::actionNamed(const std::string& name) {
    for (int a = 0; a < kActions; ++a) {
        if (name == kActionNames[a]) return a;
    }
    return -1;
}

// No range check, unlike actionName: the action must be from 0 to kActions - 1.
SDL_Scancode KeyBindings::defaultKey(int action) {
    return kDefaults[action];
}

std::string KeyBindings::readText(std::istream& file) {
    // One byte past the limit, so that a huge file is never read whole.
    std::string text(kMaxFileBytes + 1, '\0');
    file.read(&text[0], static_cast<std::streamsize>(text.size()));
    // A short file puts the stream in a failed state, but gcount still gives the bytes read.
    // Without this cut the zero padding would stay and count as binary.
    text.resize(static_cast<size_t>(file.gcount()));
    return text;
}

void KeyBindings::readLines(const std::string& text, const char* shape,
                            std::vector<Problem>* problems,
                            const std::function<void(const Line&)>& use) {
    auto bad = [problems](int line, const std::string& what) {
        if (problems != nullptr) problems->push_back({line, what});
    };
    // Exactly 65536 bytes still pass; readText's extra byte makes a larger file 65537 and trips
    // this.
    if (text.size() > kMaxFileBytes) {
        bad(0, "larger than 64 KiB; not read");
        return;
    }
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        bool binary = false;
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and look like a
        // control character without the cast.
        for (const char c : line)
            binary = binary || (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r') ||
                     static_cast<unsigned char>(c) == 0x7F;
        if (binary) {
            bad(number, "not text");
            continue;
        }
        const std::string content = trimmed(line);
        if (content.empty() || content[0] == '#') continue;
        // The first '=' splits the line, so "jump = =" gives the value "=". The value keeps its
        // case for the messages that quote it.
        const size_t equals = content.find('=');
        if (equals == std::string::npos) {
            bad(number, std::string("expected \"") + shape + "\"");
            continue;
        }
        use({number, lowered(trimmed(content.substr(0, equals))),
             trimmed(content.substr(equals + 1))});
    }
}

bool KeyBindings::readKey(const std::string& name, SDL_Scancode* key, std::string* problem) {
    const SDL_Scancode found = SDL_GetScancodeFromName(name.c_str());
    if (found == SDL_SCANCODE_UNKNOWN) {
        *problem = "unknown key \"" + name + "\"";
        return false;
    }
    // These two are refused before the key is stored, so the caller's key is untouched on failure.
    if (found == SDL_SCANCODE_ESCAPE || found == SDL_SCANCODE_F11) {
        *problem =
            name + " is kept for " + (found == SDL_SCANCODE_ESCAPE ? "pausing" : "the full screen");
        return false;
    }
    *key = found;
    return true;
}

KeyBindings KeyBindings::parse(const std::string& text, std::vector<Problem>* problems) {
    KeyBindings bindings;
    auto bad = [problems](int line, const std::string& what) {
        if (problems != nullptr) problems->push_back({line, what});
    };
    readLines(text, "action = key", problems, [&](const Line& line) {
        const int which = actionNamed(line.name);
        if (which < 0) {
            bad(line.number,
                "unknown action \"" + line.name + "\" (left, right, jump, shoot or door)");
            return;
        }
        SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
        std::string problem;
        if (!readKey(line.value, &key, &problem)) {
            bad(line.number, problem);
            return;
        }
        // Actions not yet rebound still hold their defaults: "jump = X" is refused while shoot has
        // X, but accepted after "shoot = C". Naming an action's own present key again is no
        // conflict.
        int holder = -1;
        for (int a = 0; a < kActions; ++a) {
            if (a != which && bindings.keys_[a] == key) holder = a;
        }
        if (holder >= 0) {
            bad(line.number, line.value + " is already the " + kActionNames[holder] + " key");
            return;
        }
        bindings.keys_[which] = key;
    });
    return bindings;
}

KeyBindings KeyBindings::load() {
    const std::string path = PlayerFiles::keysFile();
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives the defaults without a message.
    if (path.empty() || !file) return KeyBindings();
    std::vector<Problem> problems;
    KeyBindings bindings = parse(readText(file), &problems);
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
    // Bound keys come first, since a key may be one action's default and another's binding: with
    // shoot on C and jump on X, X must give Z's code, not 0.
    for (int a = 0; a < kActions; ++a) {
        if (keys_[a] == scancode) return platform::directInputCode(kDefaults[a]);
    }
    // Reached only by keys bound to nothing: with jump on Space, Z gives 0 here instead of still
    // jumping.
    for (int a = 0; a < kActions; ++a) {
        if (kDefaults[a] == scancode) return 0;
    }
    return platform::directInputCode(scancode);
}
