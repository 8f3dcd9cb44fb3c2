// The replay file: what is written reads back the same, a whole game stays
// small, and every damaged or foreign file is refused with one clear reason.
#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"
#include "platform/ReplayDeck.h"
#include "platform/ReplayFile.h"
#include "platform/ReplayLink.h"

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
        {"words after the mark", "DMREPLAYjunk and more", "the file is damaged"},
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

// A run's time is frames at 60 a second, hundredths cut rather than rounded.
TEST(ReplayFile, RunTimesAreWrittenInMinutesSecondsAndHundredths) {
    const struct {
        uint64_t frames;
        const char* time;
    } cases[] = {{0, "0:00.00"},     {1, "0:00.01"},    {59, "0:00.98"},   {60, "0:01.00"},
                 {12743, "3:32.38"}, {3599, "0:59.98"}, {3600, "1:00.00"}, {216000, "60:00.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(ReplayDeck::formatTime(c.frames), c.time) << c.frames << " frames";
}

// The bests file reads back what was written; anything damaged reads as no
// bests at all rather than wrong ones.
TEST(ReplayFile, PersonalBestsReadBackAndDamagedOnesAreNone) {
    ReplayDeck::Bests best;
    best.run = 12678;
    best.splits = {{"1a", 0}, {"1b", 558}, {"ending", 12678}};
    const ReplayDeck::Bests read = ReplayDeck::parseBests(ReplayDeck::formatBests(best));
    EXPECT_EQ(read.run, 12678u);
    ASSERT_EQ(read.splits.size(), 3u);
    uint64_t frames = 0;
    EXPECT_TRUE(read.split("1b", frames));
    EXPECT_EQ(frames, 558u);
    EXPECT_FALSE(read.split("2a", frames));
    for (const char* damaged : {"run many\n", "run 12 13\n", "split 1a\n", "lap 3\n",
                                "run 99999999999999999999\n", "split 1a -4\n"}) {
        const ReplayDeck::Bests none = ReplayDeck::parseBests(std::string("run 5\n") + damaged);
        EXPECT_EQ(none.run, 0u) << damaged;
        EXPECT_TRUE(none.splits.empty()) << damaged;
    }
}

// A replay in a link: unpadded base64url, both ways, and whatever is not
// such text refused with one line.
TEST(ReplayFile, LinksCarryReplaysInUnpaddedBase64Url) {
    const struct {
        std::string bytes;
        const char* text;
    } known[] = {{"", ""},        {"f", "Zg"},        {"fo", "Zm8"},
                 {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"\xfb\xff", "-_8"}};
    for (const auto& k : known) {
        EXPECT_EQ(ReplayLink::encode(k.bytes), k.text);
        std::string bytes, error;
        if (k.bytes.empty()) continue;
        ASSERT_TRUE(ReplayLink::decode(k.text, bytes, error)) << k.text << ": " << error;
        EXPECT_EQ(bytes, k.bytes);
    }
    const std::string whole = sampleGame().encode();
    std::string back, error;
    ASSERT_TRUE(ReplayLink::decode(ReplayLink::encode(whole), back, error)) << error;
    EXPECT_EQ(back, whole);
    for (const char* bad : {"", "Zg==", "Z", "Zh", "Zm9v Yg", "Zm9v+/8", "Zm9v\n"}) {
        EXPECT_FALSE(ReplayLink::decode(bad, back, error)) << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// The page refuses links longer than the decoder takes: the link of the
// largest file the reader accepts, and not a group more.
TEST(ReplayFile, TheLongestLinkIsThatOfTheLargestFile) {
    const std::string text = ReplayLink::encode(std::string(ReplayFile::kLargestFile, '\x5a'));
    EXPECT_EQ(text.size(), ReplayLink::kLongestText);
    std::string bytes, error;
    EXPECT_TRUE(ReplayLink::decode(text, bytes, error)) << error;
    EXPECT_EQ(bytes.size(), ReplayFile::kLargestFile);
    EXPECT_FALSE(ReplayLink::decode(text + "WlpaWlpa", bytes, error));
    EXPECT_NE(error.find("longer than any replay"), std::string::npos) << error;
}

TEST(ReplayFile, AReplayOfOtherDataIsNotPlayed) {
    const ReplayFile replay = sampleGame();
    std::string error;
    EXPECT_TRUE(replay.fitsData(replay.dataChecksum, error));
    EXPECT_FALSE(replay.fitsData(replay.dataChecksum ^ 1, error));
    EXPECT_NE(error.find("other game data"), std::string::npos) << error;
}

} // namespace
