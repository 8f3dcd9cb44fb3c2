// The runner's script: lines of "FRAME COMMAND [ARG]" that hold and release
// keys, close the window, and save pictures and states at given frames.
#pragma once

#include <string>
#include <vector>

struct ScriptEvent {
    enum Kind { KEY_DOWN, KEY_UP, CLOSE, SHOT, STATE, PACE };
    int frame = 0;
    Kind kind = CLOSE;
    int key = 0;       // KEY_DOWN, KEY_UP: DirectInput key code
    std::string file;  // SHOT, STATE
    int percent = 100; // PACE: the game speed chosen, 50 to 100 in steps of 10
};

// The DirectInput code of a key name (z, x, left, right, up, down) or of a
// number such as 0x2C or 44; -1 when it is neither.
int keyCode(const std::string& name);

// Parses a script. On a bad line returns false and sets error to one line
// naming the line and what is wrong with it.
bool parseScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);
