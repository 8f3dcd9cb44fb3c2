// The board's parts on their own: reading the runner's proof, building the
// boards from proven runs, and the sandbox the runner is started in.
#include <gtest/gtest.h>

#include "board/Proof.h"
#include "board/Ranking.h"
#include "board/Sandbox.h"
#include "board/SqliteStore.h"

#include "support/Files.h"
#include <chrono>
#include <thread>

namespace {

// Each row is one line of runner output and what Proof must make of it. The nested shape carries
// "valid", "proved" and "stated"; the flat one has no "valid" and is expected to count as valid
// once it parses.
TEST(BoardProof, ReadsBothShapesOfTheRunnersLine) {
    struct Case {
        const char* line;
        bool parsed, valid, finished, ranked;
        long long frames;
        const char* reason;
    };
    // A proof can be valid and finished and still not ranked: the third row fails on pace alone,
    // the practice row on practice alone. The last three rows must be refused whole: missing
    // fields, text that isn't JSON, and a negative frame count.
    const Case cases[] = {
        {R"({"valid": true, "proved": {"finished": true, "frames": 12678, "time": "3:31.30",
            "splits": [{"segment": "1a", "frames": 0, "time": "0:00.00"}]},
            "stated": {"speed": 100, "practice": false}})",
         true, true, true, true, 12678, ""},
        {R"({"valid": false, "reason": "starts with 9 lives", "proved": {"finished": true,
            "frames": 50, "time": "0:00.83", "splits": []}, "stated": {"speed": 100,
            "practice": false}})",
         true, false, false, false, 50, "starts with 9 lives"},
        {R"({"valid": true, "proved": {"finished": true, "frames": 9, "splits": []},
            "stated": {"speed": 80, "practice": false}})",
         true, true, true, false, 9, "played at 80% pace"},
        {R"({"finished": false, "frames": 2000, "time": "0:33.33", "splits": [],
            "speed": 100, "practice": false})",
         true, true, false, false, 2000, "the game did not reach the ending from a new game"},
        {R"({"finished": true, "frames": 12, "splits": [], "speed": 100, "practice": true})", true,
         true, true, false, 12, "a practice game taken over from a replay"},
        {R"({"valid": true, "proved": {"finished": true}, "stated": {}})", false, false, false,
         false, 0, ""},
        {"duskmarrow-headless: crashed", false, false, false, false, 0, ""},
        {R"({"finished": true, "frames": -4, "splits": [], "speed": 100, "practice": false})",
         false, false, false, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new Proof for each row, so a refused line is compared with untouched defaults and not
        // with the row before.
        Proof proof;
        std::string error;
        ASSERT_EQ(proof.parse(c.line, error), c.parsed) << error;
        EXPECT_EQ(proof.valid, c.valid);
        EXPECT_EQ(proof.finished, c.finished);
        EXPECT_EQ(proof.ranked(), c.ranked);
        EXPECT_EQ(proof.frames, c.frames);
        if (c.parsed) EXPECT_EQ(proof.notRankedBecause(), c.reason);
    }
    // Sixty frames make a second: 12678 / 60 is 211.30 s, or 3:31.30. 59 / 60 is 0.983 s, shown as
    // 0.98.
    EXPECT_EQ(Proof::formatTime(12678), "3:31.30");
    EXPECT_EQ(Proof::formatTime(59), "0:00.98");
}

// A verified, valid run at full pace unless told otherwise, so a row in the tests spells out speed
// or practice only where it departs from that.
Store::Run proven(int64_t id, const std::string& name, bool finished, int64_t frames,
                  const std::string& splits, int speed = 100, bool practice = false) {
    Store::Run run;
    run.id = id;
    run.name = name;
    run.status = "verified";
    run.valid = true;
    run.finished = finished;
    run.frames = frames;
    run.splits = splits;
    run.speed = speed;
    run.practice = practice;
    return run;
}

// Builds the JSON text a run keeps its splits in. The frames are the moment a segment begins, not
// its length: 1a at 0, 1b at 100 and ending at 300 mean 100 frames for 1a and 200 for 1b.
std::string splits(std::vector<std::pair<std::string, int>> entries) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& entry : entries)
        out.push_back({{"segment", entry.first}, {"frames", entry.second}});
    return out.dump();
}

TEST(BoardRanking, EachPlayersBestFastestFirstAndSegmentsFromAnyProvenGame) {
    const std::vector<Store::Run> runs = {
        proven(1, "ana", true, 300, splits({{"1a", 0}, {"1b", 100}, {"ending", 300}})),
        proven(2, "bo", true, 280, splits({{"1a", 0}, {"1b", 150}, {"ending", 280}})),
        proven(3, "ana", true, 290, splits({{"1a", 0}, {"1b", 120}, {"ending", 290}})),
        // Same time as bo's, sent later: behind it.
        proven(4, "cy", true, 280, splits({{"1a", 0}, {"1b", 140}, {"ending", 280}})),
        // Cut short: no full run, but its 1a counts.
        proven(5, "dee", false, 150, splits({{"1a", 0}, {"1b", 90}})),
        // Slower pace, practice, not valid: nothing counts.
        proven(6, "eve", true, 100, splits({{"1a", 0}, {"1b", 10}, {"ending", 100}}), 90),
        proven(7, "fay", true, 100, splits({{"1a", 0}, {"1b", 10}, {"ending", 100}}), 100, true),
    };
    std::vector<Store::Run> all = runs;
    // With 50 frames this run would lead every list if it counted; only its valid flag keeps it
    // out.
    all.push_back(proven(8, "gus", true, 50, splits({{"1a", 0}, {"1b", 5}, {"ending", 50}})));
    all.back().valid = false;

    const nlohmann::ordered_json board = Ranking::build(all);
    // Seven of the eight runs could not all appear: ana's two shrink to her faster one, run 3 with
    // 290 frames (4.83 s), and dee, eve, fay and gus drop out.
    ASSERT_EQ(board["runs"].size(), 3u);
    EXPECT_EQ(board["runs"][0]["name"], "bo");
    EXPECT_EQ(board["runs"][1]["name"], "cy");
    EXPECT_EQ(board["runs"][2]["name"], "ana");
    EXPECT_EQ(board["runs"][2]["id"], 3);
    EXPECT_EQ(board["runs"][2]["time"], "0:04.83");

    // A segment's best may come from another run than the player's best full game. Ana's 100 is
    // from run 1, though run 3, where 1a took 120, is the one on the board. Cy's 140 and bo's 150
    // make up the four.
    const auto& first = board["segments"]["1a"];
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0]["name"], "dee");
    EXPECT_EQ(first[0]["frames"], 90);
    EXPECT_EQ(first[1]["name"], "ana");
    EXPECT_EQ(first[1]["frames"], 100);
    // Dee is missing here: that game has no split after 1b, so the segment has no end to measure
    // to.
    const auto& second = board["segments"]["1b"];
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0]["frames"], 130); // bo: 280 - 150
    // The sum mixes players: dee's 1a and bo's 1b, 220 frames in all.
    EXPECT_EQ(board["sum_of_best"]["frames"], 90 + 130);

    // With no runs the sum is null, not 0, which would read as a time.
    EXPECT_TRUE(Ranking::build({})["sum_of_best"].is_null());
}

// The runner's sandbox, with the shell in the runner's place.
TEST(BoardSandbox, TheChildGetsTheFileLimitsAndNothingElse) {
    Sandbox::Limits limits;
    limits.wallSeconds = 2;
    limits.cpuSeconds = 7;
    limits.openFiles = 24;
    Sandbox sandbox("/bin/sh", testfiles::repositoryRoot() + "/data", limits);
    std::string error;
    ASSERT_TRUE(sandbox.prepare(error)) << error;

    // The second argument arrives as the child's standard input, and cat hands it back. head -c0
    // swallows the listing, so the output must equal the input exactly.
    const Sandbox::Result input = sandbox.run({"-c", "cat; ls data/ | head -c0"}, "the bytes\n");
    EXPECT_EQ(input.exitCode, 0);
    EXPECT_EQ(input.out, "the bytes\n");

    // Set in the test's own process before the child starts, so it would show up in the child if
    // the environment were passed on.
    setenv("BOARD_TEST_SECRET", "kept from the runner", 1);
    const Sandbox::Result limited =
        sandbox.run({"-c", "ulimit -t; ulimit -n; ls /proc/self/fd | wc -l; echo $HOME; "
                           "test -d data/ && echo data; env | grep -c BOARD_TEST_SECRET"},
                    "");
    const std::string home = sandbox.folder() + "/home";
    // In order: the CPU seconds, the open file limit, the count of open descriptors, the home
    // folder, the data folder found, and no match for the variable. The 4 is standard input,
    // output and error plus the one ls opens to read the directory; a descriptor leaked from the
    // parent would raise it.
    EXPECT_EQ(limited.out, "7\n24\n4\n" + home + "\ndata\n0\n");

    std::string why;
    // Not every machine allows a private network, so its absence prints a note and doesn't fail
    // the test.
    if (Sandbox::privateNetwork(why)) {
        // Only the loopback device, and it is down.
        const Sandbox::Result network =
            sandbox.run({"-c", "tail -n +3 /proc/net/dev | cut -d: -f1 | tr -d ' '"}, "");
        EXPECT_EQ(network.out, "lo\n");
    } else {
        std::printf("note: %s; the network check is skipped\n", why.c_str());
    }

    // A sleeping child uses next to no CPU time, so the 7 s CPU limit can't end it; the 2 s wall
    // limit has to. exec puts sleep in the shell's place, leaving one process to kill.
    const Sandbox::Result slow = sandbox.run({"-c", "exec sleep 30"}, "");
    EXPECT_TRUE(slow.timedOut);
    EXPECT_EQ(slow.signal, SIGKILL);
}

// A lease that ran out goes to another verifier, and only the holder of the
// lease records the check: the one that lost it is turned away.
TEST(BoardStore, OnlyTheLeaseHolderRecordsACheck) {
    const std::string folder = testfiles::makeScratchFolder("board-store");
    std::string error;
    std::unique_ptr<SqliteStore> store = SqliteStore::open(folder + "/board.sqlite", error);
    ASSERT_TRUE(store) << error;
    Store::Submission submission;
    submission.name = "lease";
    submission.digest = "d1";
    submission.bytes = "bytes";
    submission.now = 1;
    const int64_t id = store->submit(submission).id;

    // A lease of 0 seconds, so that the takeover below needs hardly any waiting.
    const std::optional<Store::Claim> first = store->claim("a", 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, id);
    EXPECT_EQ(first->bytes, "bytes");
    // Taken again once the lease has run out (leases count whole seconds).
    std::optional<Store::Claim> second;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The claim comes before the clock check, so it is tried at least once. An empty result means
    // the first lease still holds.
    while (!(second = store->claim("b", 60)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(second);
    EXPECT_FALSE(store->claim("c", 60)); // held

    Verifier::Outcome outcome;
    outcome.verified = true;
    outcome.proof.valid = true;
    // Both claims name the same run, so the id alone must not be enough to record a check. The
    // late holder is refused, the current one accepted, and a repeat by that one refused as well,
    // which leaves checks at 1.
    EXPECT_FALSE(store->finish(*first, outcome, 2));
    EXPECT_TRUE(store->finish(*second, outcome, 3));
    EXPECT_FALSE(store->finish(*second, outcome, 4));
    EXPECT_EQ(store->run(id)->checks, 1);
    EXPECT_EQ(store->run(id)->status, "verified");
    testfiles::removeFolder(folder);
}

} // namespace
