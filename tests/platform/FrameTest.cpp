// Window and frame, keyboard, clock and chance on the headless back end.
#include "Fixture.h"

using fixture::rgb;

namespace {

// Each test starts from a fresh headless run (clock 0, no keys, window open)
// and leaves no hook behind.
class FrameTest : public fixture::Platform {
  protected:
    // The headless reset comes before the base set-up, so whatever the base does already happens
    // in the fresh run.
    void SetUp() override {
        headless::enable();
        fixture::Platform::SetUp();
    }
    // A test's hook may capture that test's locals by reference, as the frame-number one does.
    // They are gone by now, so the hook is dropped before anything else runs.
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

// Time is the whole frame count times 1000 / 60, cut to a whole millisecond: 1 frame gives 16, 3
// give 50, 60 give 1000. Adding a cut 16 for each frame would drift to 960 after 60.
TEST_F(FrameTest, FixedClockMakesSixtyFramesExactlyOneSecond) {
    std::vector<int> seen;
    headless::setFrameHook([&](int frame) { seen.push_back(frame); });
    const int start = nowMilliseconds();
    presentFrame();
    EXPECT_EQ(nowMilliseconds() - start, 16);
    presentFrame();
    presentFrame();
    EXPECT_EQ(nowMilliseconds() - start, 50);
    // Three frames are already presented, so this loop ends at the sixtieth.
    for (int i = 3; i < 60; ++i)
        presentFrame();
    EXPECT_EQ(nowMilliseconds() - start, 1000);
    for (int i = 0; i < 600; ++i)
        presentFrame();
    EXPECT_EQ(nowMilliseconds() - start, 11000);
    // Moving the clock by hand presents nothing, so the frame count below stays at 660.
    headless::advanceClock(250);
    EXPECT_EQ(nowMilliseconds() - start, 11250);
    EXPECT_EQ(headless::presentedFrames(), 660);
    // Stops the test on a wrong size, since front() and back() need a vector that isn't empty.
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

// The one reset between runs leaves nothing of the run before: the clock, the
// frames counted, the keys, the generator and the close flag all start over.
TEST_F(FrameTest, EnableStartsEachRunAfresh) {
    // Drawn straight after the reset in SetUp, so these are the first twenty numbers of a run.
    std::vector<int> fresh;
    for (int i = 0; i < 20; ++i)
        fresh.push_back(randomInt(1000));

    // From here each kind of state is moved off its starting value; the draws above have already
    // moved the generator.
    headless::advanceClock(1234);
    presentFrame();
    presentFrame();
    headless::setKey(KEY_X, true);
    headless::setRealClock(true);
    headless::closeWindow();
    headless::enable();

    EXPECT_EQ(nowMilliseconds(), 0);
    EXPECT_EQ(headless::presentedFrames(), 0);
    EXPECT_EQ(processMessages(), 0);
    unsigned char keys[256];
    readKeyboard(keys);
    EXPECT_EQ(keys[KEY_X], 0);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(randomInt(1000), fresh[i]) << i;
    presentFrame(); // the fixed clock again, not the machine's
    presentFrame();
    presentFrame();
    EXPECT_EQ(nowMilliseconds(), 50);
}

TEST_F(FrameTest, ReadKeyboardWritesAllBytes) {
    unsigned char keys[256];
    // 0xAA is neither 0 nor 1, so a byte that readKeyboard skips fails the check below.
    std::fill(std::begin(keys), std::end(keys), 0xAA);
    headless::setKey(KEY_Z, true);
    headless::setKey(KEY_RIGHT, true);
    readKeyboard(keys);
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(keys[code], (code == KEY_Z || code == KEY_RIGHT) ? 1 : 0) << code;
    }
    headless::setKey(KEY_Z, false);
    readKeyboard(keys);
    EXPECT_EQ(keys[KEY_Z], 0);
    EXPECT_EQ(keys[KEY_RIGHT], 1);
    headless::releaseAllKeys();
    // The array is a snapshot, so it must be read again after the keys change.
    readKeyboard(keys);
    EXPECT_EQ(keys[KEY_RIGHT], 0);
}

TEST_F(FrameTest, RandomIntCoversItsRangeAndRepeatsWithTheSeed) {
    headless::seedRandom(42);
    std::vector<int> first;
    int counts[3] = {};
    for (int i = 0; i < 3000; ++i) {
        const int value = randomInt(2);
        // The upper bound is included, so randomInt(2) has three outcomes. These two checks also
        // keep the index into counts within bounds.
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 2);
        ++counts[value];
        first.push_back(value);
    }
    // An even spread gives about 1000 each; the fixed seed makes the counts repeat on every run.
    for (int count : counts)
        EXPECT_GT(count, 800);
    headless::seedRandom(42);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(randomInt(2), first[i]);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(randomInt(0), 0);
    int top = 0;
    // An even generator misses the top hundredth in all 1000 draws with a chance of about 0.00004,
    // while one stuck at 15 bits could never pass 32767.
    for (int i = 0; i < 1000; ++i)
        top = std::max(top, randomInt(1000000));
    EXPECT_LE(top, 1000000);
    EXPECT_GT(top, 990000);
}

} // namespace
