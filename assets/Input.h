// The keyboard state of this frame and the frame before, and whether the window
// has been closed. Refreshed once per frame by the running scene.
#pragma once

// The key codes (KEY_Z and the rest) come with the keyboard's operation.
#include "platform/Platform.h"

class Input {
  public:
    // Stores itself in the service table and clears the key state.
    Input();
    // Leaves the service table.
    ~Input();

    // Reads the window's messages, then moves keys into prevKeys and reads the
    // keyboard anew.
    void refresh();

    bool held(int code) const { return keys[code] != 0; }
    bool justPressed(int code) const { return keys[code] != 0 && prevKeys[code] == 0; }

    int quitRequested = 0;
    unsigned char keys[256] = {};
    unsigned char prevKeys[256] = {};
};
