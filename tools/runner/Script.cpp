/*
 * Turns the text of a script into a list of events, one for each line that is not blank or only a
 * comment. parseScript splits a line into words, checks the frame number first and the command's
 * argument next, and appends the event; the first bad line ends the work. Frame numbers, key codes
 * and speeds go through one strict number parser, and keyCode tries the key names before it.
 * Events stay in the order of the text, so a caller that needs them by frame must sort them.
 */
#include "Script.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/Platform.h"
namespace {

// A whole token as a number: decimal (leading zeros are still decimal), or
// hexadecimal with 0x; false otherwise.
bool parseNumber(const std::string& token, long& value) {
    // strtol reads an empty text as 0 and stops at its end, so without this test an empty token
    // would pass as a number.
    if (token.empty()) return false;
    // The base is chosen here because base 0 would read 010 as octal 8; this way it is 10. A bare
    // 0x is too short to count as hexadecimal, and decimal parsing then stops at the x and refuses
    // it.
    const bool hex = token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
    char* end = nullptr;
    errno = 0;
    value = std::strtol(token.c_str(), &end, hex ? 16 : 10);
    return errno == 0 && end != nullptr && *end == '\0';
}

} // namespace

int keyCode(const std::string& name) {
    static const struct {
        const char* name;
        int code;
    } named[] = {
        {"z", KEY_Z},         {"x", KEY_X},   {"left", KEY_LEFT},
        {"right", KEY_RIGHT}, {"up", KEY_UP}, {"down", KEY_DOWN},
    };
    for (const auto& key : named) {
        if (name == key.name) return key.code;
    }
    long code = 0;
    if (parseNumber(name, code) && code >= 0 && code <= 255) return static_cast<int>(code);
    return -1;
}

bool parseScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        const size_t comment = line.find('#');
        // The cut comes before the split into words, so a # also ends a file name.
        if (comment != std::string::npos) line.erase(comment);
        // Splitting at white space also drops the carriage return of a CRLF line, and means that a
        // file name cannot hold a space.
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;)
            tokens.push_back(word);
        if (tokens.empty()) continue;

        // Returns false so that a caller can set the error and leave in one statement.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        ScriptEvent event;
        long frame = 0;
        // The upper limit keeps the frame within an int for the cast below.
        if (!parseNumber(tokens[0], frame) || frame < 0 || frame > 1000000000) {
            return fail("'" + tokens[0] + "' is not a frame number");
        }
        event.frame = static_cast<int>(frame);
        if (tokens.size() < 2) return fail("a command must follow the frame number");
        const std::string& command = tokens[1];
        const size_t arguments = tokens.size() - 2;
        if (command == "down" || command == "up") {
            if (arguments != 1) return fail(command + " takes one key");
            event.kind = command == "down" ? ScriptEvent::KEY_DOWN : ScriptEvent::KEY_UP;
            event.key = keyCode(tokens[2]);
            if (event.key < 0) return fail("unknown key '" + tokens[2] + "'");
        } else if (command == "close") {
            if (arguments != 0) return fail("close takes no argument");
            event.kind = ScriptEvent::CLOSE;
        } else if (command == "shot" || command == "state") {
            if (arguments != 1) return fail(command + " takes one file name");
            if (event.frame < 1) return fail(command + " needs a frame of 1 or more");
            // The text may hold any byte, but a C file function would end the name at the NUL and
            // open another file.
            if (tokens[2].find('\0') != std::string::npos) {
                return fail("a file name cannot hold a NUL byte");
            }
            event.kind = command == "shot" ? ScriptEvent::SHOT : ScriptEvent::STATE;
            event.file = tokens[2];
        } else if (command == "pace") {
            long percent = 0;
            if (arguments != 1 || !parseNumber(tokens[2], percent) || percent < 50 ||
                percent > 100 || percent % 10 != 0)
                return fail("pace takes a game speed from 50 to 100 in steps of 10");
            event.kind = ScriptEvent::PACE;
            event.percent = static_cast<int>(percent);
        } else {
            return fail("unknown command '" + command + "'");
        }
        events.push_back(event);
    }
    return true;
}
