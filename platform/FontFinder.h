// Where the game's one font lies on this machine, found as each system
// expects: through fontconfig on Linux, beside the program on Windows (the zip
// carries it in fonts\), and in the page's own files in a web browser. The
// words in the picture (Text.cpp) and the menu and the timer (MenuHost) take
// their font from here.
#pragma once

#include <string>
#include <vector>

struct _TTF_Font;

class FontFinder {
  public:
    // The font files to try, best first: DejaVu Sans Bold, then DejaVu Sans.
    // Looked up afresh on every call; empty when the machine has no font.
    static std::vector<std::string> search();

    // Where search() looks, in words, for the line that says no font was found.
    static std::string whereLooked();

    // The first of the files search() found (once a program) that opens at
    // this size, or nullptr. The caller closes it.
    static _TTF_Font* open(int points);

    // Says once a program, on standard error and, when the program has a
    // window, in a message box, that no font was found and the game plays on
    // without words.
    static void reportNone();
};
