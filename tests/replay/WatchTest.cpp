// Watching a replay, on the headless back end: a seek back plays the replay
// again from its start unseen (nothing drawn) and arrives at the same game as
// a plain watch; a seek on runs unseen from where it is; a game taken over at
// a frame goes on recorded as practice, the replay's frames so far then the
// player's, and that recording plays back to the same end.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>

#include "app/Game.h"
#include "app/Main.h"
#include "app/Obj.h"
#include "platform/Platform.h"
#include "platform/ReplayDeck.h"
#include "platform/ReplayFile.h"
#include "platform/SoundState.h"
#include "platform/headless/Headless.h"
#include "player/Player.h"
#include "stages/Stage.h"
#include "support/Files.h"

namespace {

using Place = std::pair<double, double>;

Place wandererPlace() {
    return obj.currentPlayer != nullptr
               ? Place{obj.currentPlayer->getX(), obj.currentPlayer->getY()}
               : Place{-1, -1};
}

// Runs a game on the headless back end with the hook called after every
// frame shown; the window closes after `limit` frames at the latest.
template <typename Hook> void run(const Main::Start& start, int limit, Hook hook) {
    headless::setFrameHook([&](int frame) {
        hook(frame);
        if (frame >= limit) headless::closeWindow();
    });
    delete new Game(start);
    headless::setFrameHook(nullptr);
}

class Watch : public ::testing::Test {
  protected:
    // A game of 1a played by keys and recorded: runs right, jumps and shoots.
    void SetUp() override {
        headless::enable();
        ReplayDeck::instance().setRecording(true);
        Main::Start start;
        start.scene = SCENE_STAGE1A;
        run(start, 1500, [](int frame) {
            headless::setKey(KEY_RIGHT, frame % 400 < 300);
            headless::setKey(KEY_LEFT, frame % 400 >= 300);
            headless::setKey(KEY_Z, frame % 90 < 20);
            headless::setKey(KEY_X, frame % 30 < 2);
        });
        headless::releaseAllKeys();
        ReplayDeck::instance().setRecording(false);
        recorded = ReplayDeck::instance().current();
        ASSERT_GT(recorded.frames(), 1400u);
        // Watched plainly: where the wanderer stands at every frame.
        play([&](uint64_t frame) { reference[frame] = wandererPlace(); });
        ASSERT_GT(reference.size(), 1400u);
    }

    // Watches the recorded game with `onFrame(replay frame)` after each frame.
    template <typename OnFrame> void play(OnFrame onFrame, int limit = 20000) {
        headless::enable();
        std::string error;
        ASSERT_TRUE(ReplayDeck::instance().play(recorded, false, error)) << error;
        run(Main::Start(), limit, [&](int) { onFrame(ReplayDeck::instance().frame()); });
    }

    ReplayFile recorded;
    std::map<uint64_t, Place> reference;
};

TEST_F(Watch, SeeksBackAndOnArriveAtTheSameGameUnseen) {
    ReplayDeck& deck = ReplayDeck::instance();
    int seeks = 0;
    int compared = 0;
    int drawnWhileSeeking = 0;
    int unseenAfterSeeking = 0;
    play([&](uint64_t frame) {
        if (deck.seeking() && headless::drawingNow()) ++drawnWhileSeeking;
        if (seeks == 0 && frame == 1200) {
            deck.seek(300); // back, across the whole game so far
            ++seeks;
        } else if (seeks == 1 && frame == 310) {
            deck.seek(1000); // on
            ++seeks;
        } else if (seeks == 2 && frame == 1010) {
            deck.seek(5); // back to the start
            ++seeks;
        }
        if (deck.seeking()) return;
        if (!headless::drawingNow()) ++unseenAfterSeeking;
        ++compared;
        EXPECT_EQ(wandererPlace(), reference[frame])
            << "at frame " << frame << " after " << seeks << " seeks";
    });
    EXPECT_EQ(seeks, 3);
    EXPECT_GT(compared, 1400);
    EXPECT_EQ(drawnWhileSeeking, 0) << "frames run unseen were drawn";
    EXPECT_EQ(unseenAfterSeeking, 0) << "frames after a seek were not drawn";
    EXPECT_TRUE(headless::drawingNow()) << "drawing is back after the seeks";
}

TEST_F(Watch, AGameTakenOverIsRecordedAsPracticeAndPlaysBackTheSame) {
    ReplayDeck& deck = ReplayDeck::instance();
    deck.setRecording(true);
    bool taken = false;
    uint64_t takenAt = 0;
    Place end{};
    play(
        [&](uint64_t frame) {
            if (!taken && frame == 700) {
                ASSERT_TRUE(deck.takeOver());
                taken = true;
                takenAt = frame;
                EXPECT_EQ(wandererPlace(), reference[frame]);
            }
            if (taken) {
                // The player's own keys from here: back to the left, jumping.
                headless::setKey(KEY_LEFT, true);
                headless::setKey(KEY_Z, deck.current().frames() % 50 < 25);
                end = wandererPlace();
            }
        },
        900);
    headless::releaseAllKeys();
    deck.setRecording(false);
    ASSERT_TRUE(taken);
    const ReplayFile practice = deck.current();
    EXPECT_TRUE(practice.practice);
    EXPECT_TRUE(deck.run().practice);
    EXPECT_GT(practice.frames(), takenAt + 150);
    EXPECT_LT(practice.frames(), recorded.frames()) << "the replay's later frames are gone";
    EXPECT_NE(end, reference[practice.frames()]) << "the player's keys made another game";

    // Played back, the practice game ends where the player left it.
    recorded = practice;
    Place watchedEnd{};
    play([&](uint64_t) { watchedEnd = wandererPlace(); });
    EXPECT_EQ(watchedEnd, end);
    EXPECT_TRUE(deck.run().practice);
}

// The sound after a seek is the sound of the same frame played straight: the
// same tunes and effects playing, each at the same place. Back from the first
// boss to 1a (the boss's tune no longer playing beside 1a's), on across
// segments, and back to a moment when effects are sounding.
TEST(WatchSound, ASeekComesToTheSoundOfStraightPlay) {
    ReplayFile route;
    std::string error;
    ASSERT_TRUE(route.decode(testfiles::readFile(testfiles::repositoryRoot() +
                                                 "/tests/fuzz/corpus/replay/whole-route.dmreplay"),
                             error))
        << error;
    const uint64_t kLooked[] = {300, 1500, 4000, 5290};
    std::map<uint64_t, std::string> straight;
    // Frames counted as the window shows them, those run unseen included.
    const auto watch = [&](int limit, auto onFrame) {
        headless::enable();
        std::string why;
        ASSERT_TRUE(ReplayDeck::instance().play(route, false, why)) << why;
        run(Main::Start(), limit, [&](int) { onFrame(ReplayDeck::instance().frame()); });
    };
    watch(5300, [&](uint64_t frame) {
        for (const uint64_t looked : kLooked) {
            if (frame == looked) straight[frame] = soundstate::describe();
        }
    });
    ASSERT_EQ(straight.size(), 4u);
    for (const auto& looked : straight)
        EXPECT_NE(looked.second, "") << "something plays at frame " << looked.first;

    // From 2000 (the first boss) back to 300, on to 1500, on to 4000 (2b), and
    // back to 5290 from 5400.
    const struct {
        uint64_t at, to;
    } kSeeks[] = {{2000, 300}, {300, 1500}, {1500, 4000}, {5400, 5290}};
    ReplayDeck& deck = ReplayDeck::instance();
    size_t next = 0;
    std::map<uint64_t, std::string> sought;
    watch(30000, [&](uint64_t frame) {
        if (deck.seeking()) return;
        if (next > 0 && frame == kSeeks[next - 1].to) sought[frame] = soundstate::describe();
        if (sought.size() == 4) headless::closeWindow();
        if (next < 4 && frame == kSeeks[next].at) deck.seek(kSeeks[next++].to);
    });
    ASSERT_EQ(sought.size(), 4u);
    for (const auto& looked : straight)
        EXPECT_EQ(sought[looked.first], looked.second) << "at frame " << looked.first;
}

// A game taken over in 1a from a replay that went on to the ending is kept
// under 1a, the segment it is in, not under the ending the replay reached.
TEST(WatchTakeOver, AGameTakenOverIsKeptUnderTheSegmentItIsIn) {
    ReplayFile route;
    std::string error;
    ASSERT_TRUE(route.decode(testfiles::readFile(testfiles::repositoryRoot() +
                                                 "/tests/fuzz/corpus/replay/whole-route.dmreplay"),
                             error))
        << error;
    ASSERT_EQ(ReplayDeck::segmentName(route.reachedScene), "ending");
    headless::enable();
    ReplayDeck& deck = ReplayDeck::instance();
    ASSERT_TRUE(deck.play(route, false, error)) << error;
    bool taken = false;
    run(Main::Start(), 400, [&](int) {
        if (!taken && deck.frame() == 300) taken = deck.takeOver();
    });
    ASSERT_TRUE(taken);
    EXPECT_EQ(ReplayDeck::segmentName(deck.current().reachedScene), "1a");
    EXPECT_NE(ReplayDeck::fileName(deck.current()).find("_1a.dmreplay"), std::string::npos);
}

} // namespace
