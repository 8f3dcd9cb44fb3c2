// Window and frame, keyboard, clock and chance on the headless back end.
#include <set>

#include "Fixture.h"
#include "platform/Internal.h"

using fixture::rgb;

namespace {

// Each test starts from a fresh headless run (clock 0, no keys, window open)
// and leaves no hook behind.
class FrameTest : public fixture::Platform {
  protected:
    void SetUp() override {
        headless::enable();
        fixture::Platform::SetUp();
    }
    void TearDown() override {
        headless::setFrameHook(nullptr);
        headless::enable();
        fixture::Platform::TearDown();
    }
};

TEST_F(FrameTest, BackBufferKeepsItsContentAcrossFrames) {
    drawBox(5, 5, 6, 6, makeColor(1, 2, 3), 1);
    presentFrame();
    presentFrame();
    EXPECT_EQ(headless::pixel(5, 5), rgb(1, 2, 3));
}

TEST_F(FrameTest, FixedClockMakesSixtyFramesExactlyOneSecond) {
    std::vector<int> seen;
    headless::setFrameHook([&](int frame) { seen.push_back(frame); });
    const int start = nowMilliseconds();
    presentFrame();
    EXPECT_EQ(nowMilliseconds() - start, 16);
    presentFrame();
    presentFrame();
    EXPECT_EQ(nowMilliseconds() - start, 50);
    for (int i = 3; i < 60; ++i)
        presentFrame();
    EXPECT_EQ(nowMilliseconds() - start, 1000);
    for (int i = 0; i < 600; ++i)
        presentFrame();
    EXPECT_EQ(nowMilliseconds() - start, 11000);
    headless::advanceClock(250);
    EXPECT_EQ(nowMilliseconds() - start, 11250);
    EXPECT_EQ(headless::presentedFrames(), 660);
    ASSERT_EQ(seen.size(), 660u);
    EXPECT_EQ(seen.front(), 1);
    EXPECT_EQ(seen.back(), 660);
}

TEST_F(FrameTest, ClosedWindowStaysClosed) {
    EXPECT_EQ(processMessages(), 0);
    headless::closeWindow();
    EXPECT_EQ(processMessages(), -1);
    presentFrame();
    EXPECT_EQ(processMessages(), -1);
    headless::enable();
    EXPECT_EQ(processMessages(), 0);
}

TEST_F(FrameTest, ReadKeyboardWritesAllBytes) {
    unsigned char keys[256];
    std::fill(std::begin(keys), std::end(keys), 0xAA);
    headless::setKey(0x2C, true);
    headless::setKey(0xCD, true);
    readKeyboard(keys);
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(keys[code], (code == 0x2C || code == 0xCD) ? 1 : 0) << code;
    }
    headless::setKey(0x2C, false);
    readKeyboard(keys);
    EXPECT_EQ(keys[0x2C], 0);
    EXPECT_EQ(keys[0xCD], 1);
    headless::releaseAllKeys();
    readKeyboard(keys);
    EXPECT_EQ(keys[0xCD], 0);
}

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

TEST_F(FrameTest, RandomIntCoversItsRangeAndRepeatsWithTheSeed) {
    headless::seedRandom(42);
    std::vector<int> first;
    int counts[3] = {};
    for (int i = 0; i < 3000; ++i) {
        const int value = randomInt(2);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 2);
        ++counts[value];
        first.push_back(value);
    }
    for (int count : counts)
        EXPECT_GT(count, 800);
    headless::seedRandom(42);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(randomInt(2), first[i]);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(randomInt(0), 0);
    int top = 0;
    for (int i = 0; i < 1000; ++i)
        top = std::max(top, randomInt(1000000));
    EXPECT_LE(top, 1000000);
    EXPECT_GT(top, 990000);
}

} // namespace
