// The replay file: what is written reads back the same, a whole game stays
// small, and every damaged or foreign file is refused with one clear reason.
#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"
#include "platform/ReplayFile.h"

namespace {

// A short game: keys held, changed and let go; the clock at its usual pace,
// with a pause, a slow frame and a standstill among the steps.
ReplayFile sampleGame() {
    ReplayFile replay;
    replay.gameVersion = "1.0";
    replay.dataChecksum = 0x0123456789ABCDEFull;
    replay.date = 1797000000;
    replay.startScene = 8;
    replay.startLives = 2;
    replay.startLife = 3;
    replay.reachedScene = 9;
    replay.randomSeed = 77;
    replay.randomDraws = 12;
    replay.libraryRandom.assign(128, 0x5A);
    replay.startClock = 123456;
    replay.startKeys.set(KEY_Z);
    ReplayFile::Keys keys;
    for (int frame = 0; frame < 3000; ++frame) {
        if (frame % 97 == 0) keys.flip(KEY_RIGHT);
        if (frame % 31 == 0) keys.flip(KEY_X);
        if (frame == 1500) keys.set(0xFF);
        replay.addRefresh(keys);
        const uint32_t steps[] = {17, 16, 17};
        replay.addFrame(frame == 700   ? 5000
                        : frame == 701 ? 0
                        : frame == 702 ? 40
                                       : steps[frame % 3]);
    }
    return replay;
}

bool same(const ReplayFile& a, const ReplayFile& b) {
    if (a.keyRuns.size() != b.keyRuns.size()) return false;
    for (size_t i = 0; i < a.keyRuns.size(); ++i) {
        if (a.keyRuns[i].keys != b.keyRuns[i].keys ||
            a.keyRuns[i].refreshes != b.keyRuns[i].refreshes)
            return false;
    }
    return a.gameVersion == b.gameVersion && a.dataChecksum == b.dataChecksum && a.date == b.date &&
           a.startScene == b.startScene && a.startLives == b.startLives &&
           a.startLife == b.startLife && a.reachedScene == b.reachedScene &&
           a.randomSeed == b.randomSeed && a.randomDraws == b.randomDraws &&
           a.libraryRandom == b.libraryRandom && a.startClock == b.startClock &&
           a.startKeys == b.startKeys && a.clockSteps == b.clockSteps;
}

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
    const ReplayFile written = sampleGame();
    ReplayFile read;
    std::string error;
    ASSERT_TRUE(read.decode(written.encode(), error)) << error;
    EXPECT_TRUE(same(written, read));
    EXPECT_EQ(read.refreshes(), 3000u);
    EXPECT_EQ(read.frames(), 3000u);

    // An empty game (no frames at all) too.
    ReplayFile empty;
    ASSERT_TRUE(read.decode(empty.encode(), error)) << error;
    EXPECT_TRUE(same(empty, read));
}

TEST(ReplayFile, RunsKeepAGameSmall) {
    // Ten minutes of play at 60 frames a second, keys changing twice a second.
    ReplayFile replay;
    ReplayFile::Keys keys;
    for (int frame = 0; frame < 36000; ++frame) {
        if (frame % 30 == 0) keys.flip(KEY_RIGHT);
        replay.addRefresh(keys);
        replay.addFrame(frame % 3 == 0 ? 16 : 17);
    }
    const std::string bytes = replay.encode();
    EXPECT_LT(bytes.size(), 10000u);
    std::printf("ten minutes of play: %zu bytes\n", bytes.size());
}

TEST(ReplayFile, DamagedOrForeignFilesAreRefusedWithAReason) {
    const std::string good = sampleGame().encode();
    std::string newer = good;
    newer[8] = ReplayFile::kFormat + 1; // the format, just after the eight bytes of the mark
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    std::string junkAtEnd = good;
    junkAtEnd.insert(junkAtEnd.size() - 4, "x");

    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "the file is empty"},
        {"garbage", std::string(300, '\x9C'), "not a Duskmarrow replay"},
        {"text", "DMREPLA", "not a Duskmarrow replay"},
        {"newer format", newer, "made by a newer Duskmarrow"},
        {"cut short", good.substr(0, good.size() / 3), "checksum does not match"},
        {"cut by one byte", good.substr(0, good.size() - 1), "checksum does not match"},
        {"a flipped bit", flipped, "checksum does not match"},
        {"a byte too many", junkAtEnd, "checksum does not match"},
        {"only the mark", good.substr(0, 12), "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayFile replay;
        std::string error;
        EXPECT_FALSE(replay.decode(c.bytes, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

TEST(ReplayFile, AReplayOfOtherDataIsNotPlayed) {
    const ReplayFile replay = sampleGame();
    std::string error;
    EXPECT_TRUE(replay.fitsData(replay.dataChecksum, error));
    EXPECT_FALSE(replay.fitsData(replay.dataChecksum ^ 1, error));
    EXPECT_NE(error.find("other game data"), std::string::npos) << error;
}

} // namespace
