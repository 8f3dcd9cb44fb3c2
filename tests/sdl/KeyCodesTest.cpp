// The DirectInput code the game reads for each key SDL reports.
#include <gtest/gtest.h>

#include <set>

#include "platform/sdl/KeyCodes.h"

namespace {

TEST(Keyboard, ScancodesMapToDirectInputCodes) {
    const struct {
        SDL_Scancode scancode;
        int code;
    } cases[] = {
        {SDL_SCANCODE_Z, 0x2C},      {SDL_SCANCODE_X, 0x2D},        {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},  {SDL_SCANCODE_DOWN, 0xD0},     {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_A, 0x1E},      {SDL_SCANCODE_Q, 0x10},        {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_P, 0x19},      {SDL_SCANCODE_1, 0x02},        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_SPACE, 0x39},    {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_RCTRL, 0x9D},    {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_F1, 0x3B},     {SDL_SCANCODE_F10, 0x44},      {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},    {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::directInputCode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
    }
    // No two keys share a code.
    std::set<int> codes;
    int mapped = 0;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        const int code = platform::directInputCode(static_cast<SDL_Scancode>(s));
        if (code == 0) continue;
        ++mapped;
        EXPECT_TRUE(codes.insert(code).second) << "code " << code << " used twice";
    }
    EXPECT_GE(mapped, 100);
}

} // namespace
