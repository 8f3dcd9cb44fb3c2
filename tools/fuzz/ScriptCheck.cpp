/*
 * Feeds arbitrary text to the script reader and judges the outcome by rules that need no second
 * parser. A refusal must carry a message naming a line of the text. An accepted script has each
 * event tested by badEvent(), written out by lineOf() and parsed again, and sameEvents() compares
 * the two lists. The first rule broken ends the check.
 */
#include "ScriptCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "tools/runner/Script.h"

namespace {

// A last line without a line end still counts: "a\nb" and "a\nb\n" are both two lines. Empty text
// has none, so a refusal of it always fails the check, whatever line it names.
int countLines(const std::string& text) {
    if (text.empty()) return 0;
    const int breaks = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    return text.back() == '\n' ? breaks : breaks + 1;
}

// Why an event could not be carried out by the runner, or "".
std::string badEvent(const ScriptEvent& event) {
    if (event.frame < 0) return "a negative frame";
    switch (event.kind) {
    case ScriptEvent::KEY_DOWN:
    case ScriptEvent::KEY_UP:
        if (event.key < 0 || event.key > 255) return "a key code outside 0 to 255";
        return "";
    case ScriptEvent::CLOSE:
        return "";
    case ScriptEvent::PACE:
        // Accepts 50, 60, 70, 80, 90 and 100; 55 fails on the remainder.
        if (event.percent < 50 || event.percent > 100 || event.percent % 10 != 0)
            return "a pace the menu does not offer";
        return "";
    case ScriptEvent::SHOT:
    case ScriptEvent::STATE:
        if (event.frame < 1) return "a picture or state before the first frame";
        if (event.file.empty()) return "an empty file name";
        for (const char c : event.file) {
            // isspace() is undefined for negative values, which a plain char holds for bytes from
            // 0x80 up, hence the cast.
            if (std::isspace(static_cast<unsigned char>(c)) || c == '#')
                return "a file name holding a blank or '#'";
        }
        return "";
    }
    return "an unknown kind of event";
}

// The event as a script line.
std::string lineOf(const ScriptEvent& event) {
    std::string line = std::to_string(event.frame);
    char key[8];
    // Runs for each kind of event, and also for events badEvent() turned down, so the key may be
    // any number; the mask keeps the text to four characters.
    std::snprintf(key, sizeof key, "0x%02X", event.key & 0xFF);
    switch (event.kind) {
    case ScriptEvent::KEY_DOWN:
        return line + " down " + key + "\n";
    case ScriptEvent::KEY_UP:
        return line + " up " + key + "\n";
    case ScriptEvent::CLOSE:
        return line + " close\n";
    case ScriptEvent::PACE:
        return line + " pace " + std::to_string(event.percent) + "\n";
    case ScriptEvent::SHOT:
        return line + " shot " + event.file + "\n";
    case ScriptEvent::STATE:
        return line + " state " + event.file + "\n";
    }
    return line + "\n";
}

bool sameEvents(const std::vector<ScriptEvent>& a, const std::vector<ScriptEvent>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].frame != b[i].frame || a[i].kind != b[i].kind || a[i].file != b[i].file)
            return false;
        // Other kinds are written without a key, so theirs cannot survive the trip and is not
        // compared.
        const bool key = a[i].kind == ScriptEvent::KEY_DOWN || a[i].kind == ScriptEvent::KEY_UP;
        if (key && a[i].key != b[i].key) return false;
    }
    return true;
}

} // namespace

std::string checkScriptInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Any word names a key or none.
    const std::string word = text.substr(0, text.find_first_of(" \t\r\n"));
    const int code = keyCode(word);
    // -1 stands for a word that names no key.
    if (code < -1 || code > 255) return "keyCode(\"" + word + "\") gave " + std::to_string(code);

    std::vector<ScriptEvent> events;
    std::string error;
    if (!parseScript(text, events, error)) {
        // "line N: why", with N a line of the text.
        int line = 0;
        // sscanf returns 1 as soon as the number is read, whether or not ": " follows, so the
        // colon is looked for separately.
        if (std::sscanf(error.c_str(), "line %d: ", &line) != 1 || line < 1 ||
            line > countLines(text) || error.find(": ") == std::string::npos ||
            error.find('\n') != std::string::npos) {
            return "refused with \"" + error + "\"";
        }
        return "";
    }
    std::string written;
    for (const ScriptEvent& event : events) {
        const std::string why = badEvent(event);
        if (!why.empty()) return "accepted " + why + " in line \"" + lineOf(event) + "\"";
        written += lineOf(event);
    }
    // What was read, written out as a script, reads back the same.
    std::vector<ScriptEvent> again;
    if (!parseScript(written, again, error)) return "its own lines were refused: " + error;
    if (!sameEvents(events, again)) return "its own lines read back differently:\n" + written;
    return "";
}
