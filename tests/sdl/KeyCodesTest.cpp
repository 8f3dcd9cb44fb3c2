// The DirectInput code the game reads for each key SDL reports.
#include <gtest/gtest.h>

#include <set>

#include "platform/Platform.h"
#include "platform/KeyCodes.h"

namespace {

// Checks platform::directInputCode twice over: known pairs from a table first, then a sweep of the
// whole scancode range to show that no code is given to two keys.
TEST(Keyboard, ScancodesMapToDirectInputCodes) {
    const struct {
        SDL_Scancode scancode;
        int code;
    } cases[] = {
        {SDL_SCANCODE_Z, KEY_Z},
        {SDL_SCANCODE_X, KEY_X},
        {SDL_SCANCODE_LEFT, KEY_LEFT},
        {SDL_SCANCODE_RIGHT, KEY_RIGHT},
        {SDL_SCANCODE_DOWN, KEY_DOWN},
        {SDL_SCANCODE_UP, KEY_UP},
        {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_P, 0x19},
        {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_RETURN, KEY_RETURN},
        {SDL_SCANCODE_SPACE, KEY_SPACE},
        {SDL_SCANCODE_ESCAPE, KEY_ESCAPE},
        {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::directInputCode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
    }
    // No two keys share a code.
    std::set<int> codes;
    int mapped = 0;
    // The sweep reaches keys the table leaves out, where a copied code would otherwise go
    // unnoticed.
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        const int code = platform::directInputCode(static_cast<SDL_Scancode>(s));
        // 0 means the key has no code; many scancodes may share it, so it stays out of the set.
        if (code == 0) continue;
        ++mapped;
        EXPECT_TRUE(codes.insert(code).second) << "code " << code << " used twice";
    }
    // Without a lower bound, a mapping that returned 0 for everything would pass the sweep with
    // nothing compared.
    EXPECT_GE(mapped, 100);
}

} // namespace
