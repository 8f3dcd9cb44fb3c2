// The board as a program on SQLite: what it answers through HTTP, what it
// refuses and with which words, and that its queue survives the server
// killed. Every board here re-plays in the real runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "BoardClient.h"
#include "BoardProcess.h"
#include "Replays.h"
#include "support/Files.h"

namespace {

const char kAdminToken[] = "the-admin-token-of-this-test-0123456789";

// Each test gets its own scratch folder, and the database lies in it, so no test sees another's
// runs. No board runs until startBoard is called, and client is null until then. Because the
// database belongs to the folder and not to the process, a second startBoard in the same test
// finds the runs the first one kept.
class BoardOnSqlite : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = testfiles::makeScratchFolder("board-sqlite");
        ASSERT_FALSE(folder.empty());
        testfiles::writeFile(folder + "/admin-token", std::string(kAdminToken) + "\n");
    }
    // The process object goes before the folder, since the board's database and token file are in
    // there.
    void TearDown() override {
        board.reset();
        testfiles::removeFolder(folder);
    }
    // Port 0 lets the system pick a free port, which startBoard reads back through port(). The
    // default rate of 1000 keeps the limit on sends out of the way of tests that are not about it.
    std::vector<std::string> serveArguments(int verifiers, int rate = 1000) const {
        return {"serve",
                "--listen",
                "127.0.0.1:0",
                "--db",
                "sqlite:" + folder + "/board.sqlite",
                "--runner",
                BoardProcess::runnerProgram(),
                "--data",
                testfiles::repositoryRoot() + "/data",
                "--verifiers",
                std::to_string(verifiers),
                "--rate",
                std::to_string(rate),
                "--admin-token-file",
                folder + "/admin-token"};
    }
    void startBoard(int verifiers = 2, int rate = 1000) {
        // reset destroys the previous process object before start is called on the new one, so two
        // boards of one test do not share the database file.
        board.reset(new BoardProcess(folder, serveArguments(verifiers, rate)));
        std::string error;
        ASSERT_TRUE(board->start(error)) << error;
        // The client is made last because the port is known only once the board has started.
        client.reset(new BoardClient(board->port()));
    }
    // Sends the bytes and waits for the check; the run as the board shows it.
    nlohmann::json sendAndCheck(const std::string& bytes, const std::string& name) {
        // The bytes must be new to this board: a file it already holds is answered with 200, not
        // 202.
        const BoardClient::Answer sent = client->send(bytes, name);
        EXPECT_EQ(sent.status, 202) << sent.raw;
        const BoardClient::Answer run = client->waitForCheck(sent.body.value("id", 0LL));
        return run.body;
    }

    std::string folder;
    std::unique_ptr<BoardProcess> board;
    std::unique_ptr<BoardClient> client;
};

// Every refusal is its status with one line of JSON.
void expectError(const BoardClient::Answer& answer, int status, const std::string& words = "") {
    EXPECT_EQ(answer.status, status) << answer.raw;
    // This has to be an ASSERT: reading a missing key from a const JSON object is undefined, so
    // the function must return before the next line.
    ASSERT_TRUE(answer.body.is_object() && answer.body.contains("error")) << answer.raw;
    const std::string error = answer.body["error"].get<std::string>();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // Empty words mean that only the status and the form of the answer are checked.
    if (!words.empty()) EXPECT_EQ(error, words);
}

TEST_F(BoardOnSqlite, TheRouteIsProvenRankedAndKeptAsSent) {
    startBoard();
    const std::string& route = Replays::get().route;
    const BoardClient::Answer sent = client->send(route, "wanderer");
    ASSERT_EQ(sent.status, 202) << sent.raw;
    EXPECT_EQ(sent.body["status"], "queued");
    ASSERT_TRUE(sent.body.contains("key"));
    const long long id = sent.body["id"];

    const nlohmann::json run = client->waitForCheck(id).body;
    EXPECT_EQ(run["status"], "verified");
    EXPECT_EQ(run["finished"], true);
    // Frames and time are the same fact at 60 frames a second: 12678 / 60 = 211.3 seconds, which
    // is 3:31.30.
    EXPECT_EQ(run["frames"], 12678);
    EXPECT_EQ(run["time"], "3:31.30");
    EXPECT_EQ(run["speed"], 100);
    EXPECT_EQ(run["practice"], false);
    EXPECT_EQ(run["checks"], 1);
    // Twelve segments and the ending, which is why the board below lists only 12 segments.
    ASSERT_EQ(run["splits"].size(), 13u);
    EXPECT_EQ(run["splits"][1]["segment"], "1b");
    EXPECT_EQ(run["splits"][12]["segment"], "ending");
    // The same facts as the runner proves alone.
    const Replays::Said said = Replays::verify(route);
    EXPECT_EQ(said.status, 0);
    EXPECT_NE(said.out.find("\"frames\": 12678"), std::string::npos);

    // A repeat is recognised by its bytes, whatever the name: the answer is the first run's id
    // with 200, and no key is given for the new name.
    const BoardClient::Answer again = client->send(route, "someone else");
    EXPECT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(again.body["id"], id);
    EXPECT_FALSE(again.body.contains("key"));

    const BoardClient::Answer file = client->get("/api/runs/" + std::to_string(id) + "/replay");
    EXPECT_EQ(file.status, 200);
    // Compared inside EXPECT_TRUE so that a mismatch does not print the binary replay.
    EXPECT_TRUE(file.raw == route);

    const nlohmann::json shown = client->get("/api/board").body;
    ASSERT_EQ(shown["runs"].size(), 1u);
    EXPECT_EQ(shown["runs"][0]["name"], "wanderer");
    EXPECT_EQ(shown["runs"][0]["time"], "3:31.30");
    EXPECT_EQ(shown["segments"].size(), 12u);
    EXPECT_EQ(shown["segments"]["1a"][0]["frames"], 558);
    // A segment's time is the difference between two splits: here 12678 - 11928 = 750 frames. With
    // a single run on the board, the sum of the best segments is that run's own total.
    EXPECT_EQ(shown["segments"]["4b"][0]["frames"], 12678 - 11928);
    EXPECT_EQ(shown["sum_of_best"]["frames"], 12678);

    expectError(client->get("/api/runs/999"), 404);
    expectError(client->get("/api/runs/999/replay"), 404);
}

TEST_F(BoardOnSqlite, ANameIsKeptForTheKeyItWasGivenFirst) {
    startBoard();
    const BoardClient::Answer first = client->send(Replays::get().cutShort, "kestrel");
    ASSERT_EQ(first.status, 202);
    const std::string key = first.body["key"];
    // The changed pace makes this a different file; the same bytes again would be answered as a
    // repeat and never reach the question of the key.
    const std::string other =
        Replays::changed(Replays::get().cutShort, [](ReplayFile& r) { r.speed = 90; });
    expectError(client->send(other, "kestrel"), 403, "this name is taken: send its key");
    expectError(client->send(other, "kestrel", "0123456789abcdef0123456789abcdef"), 403,
                "the key is not this name's");
    // The bytes refused twice above now get 202, so a refusal leaves nothing behind. The key is
    // handed out only with the name's first run.
    const BoardClient::Answer second = client->send(other, "kestrel", key);
    EXPECT_EQ(second.status, 202) << second.raw;
    EXPECT_FALSE(second.body.contains("key"));
}

// Damaged and foreign files are refused at once, in the runner's own words;
// the corpus's files either go in or are refused the same way.
TEST_F(BoardOnSqlite, RefusedFilesSayWhatTheRunnerSays) {
    startBoard(1);
    const std::string& route = Replays::get().route;
    std::string flipped = route;
    // Flips one bit in the middle and keeps the length, so only the content can give the damage
    // away.
    flipped[flipped.size() / 2] ^= 0x20;
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"not a replay", "#!/bin/sh\necho hello\n"},
        {"cut in half", route.substr(0, route.size() / 2)},
        {"one byte changed", flipped},
        {"other game data",
         Replays::changed(route, [](ReplayFile& r) { r.dataChecksum ^= 0x5a5a; })},
        {"a newer format",
         [&] {
             std::string newer = route;
             newer[8] = 9;
             return newer;
         }()},
    };
    std::vector<std::string> corpus;
    // The path is relative, so the test has to run from the repository root; the iterator throws
    // if the folder is not there.
    for (const auto& entry : std::filesystem::directory_iterator("tests/fuzz/corpus/replay"))
        if (entry.path().extension() == ".dmreplay") corpus.push_back(entry.path().string());
    // The cases keep pointers into the strings of corpus, so corpus must be complete before this
    // loop and stay unchanged after it.
    for (const std::string& file : corpus)
        cases.push_back({file.c_str(), testfiles::readFile(file)});
    int name = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Replays::Said said = Replays::verify(c.bytes);
        // A fresh name for each case (p1, p2, ...) means that no send is refused for want of a
        // key.
        const BoardClient::Answer answer = client->send(c.bytes, "p" + std::to_string(++name));
        if (said.status == 2) {
            // The marker is 11 characters long, so what follows it is the runner's message without
            // the file's path. The last marker counts, in case the path holds one too.
            const std::string words = said.err.substr(said.err.rfind(".dmreplay: ") + 11);
            expectError(answer, 400, words);
        } else {
            // 200 is allowed because a corpus file may have the same bytes as one sent before it.
            EXPECT_TRUE(answer.status == 202 || answer.status == 200) << answer.raw;
            // A file the runner finds not valid is rejected for its reason.
            const nlohmann::json proof = nlohmann::json::parse(said.out, nullptr, false);
            // Parsing without exceptions gives a discarded value for output that is not JSON;
            // is_object is then false and the case ends here.
            if (answer.status == 202 && proof.is_object() && proof.value("valid", true) == false) {
                const nlohmann::json run = client->waitForCheck(answer.body["id"]).body;
                EXPECT_EQ(run["status"], "rejected");
                EXPECT_EQ(run["reason"], proof["reason"]);
            }
        }
    }
    EXPECT_EQ(client->get("/api/board").status, 200);
}

TEST_F(BoardOnSqlite, OversizedFilesBadNamesAndMarkup) {
    startBoard(1);
    // One byte more than 1 MiB (1048577). The content is no replay either, so 413 instead of 400
    // shows that the size is judged first.
    expectError(client->send(std::string((1u << 20) + 1, 'x'), "big"), 413);
    // In turn: empty, a control character, 33 characters, and bytes that are not UTF-8.
    for (const std::string& name :
         {std::string(), std::string("tab\there"), std::string(33, 'n'), std::string("\xff\xfe")}) {
        SCOPED_TRACE(name);
        expectError(client->send(Replays::get().cutShort, name), 400);
    }
    // A name that is markup is kept as the text it is.
    const std::string markup = "<img src=x onerror=alert(1)>&\"";
    // The same replay was refused four times above under bad names; 202 here shows that none of
    // those sends kept it.
    const BoardClient::Answer sent = client->send(Replays::get().cutShort, markup);
    ASSERT_EQ(sent.status, 202) << sent.raw;
    const nlohmann::json run =
        client->get("/api/runs/" + std::to_string(sent.body["id"].get<long long>())).body;
    EXPECT_EQ(run["name"], markup);
    expectError(client->get("/api/nothing"), 404);
}

TEST_F(BoardOnSqlite, AFloodFromOneAddressIsTurnedAway) {
    startBoard(1, 5);
    const std::string& base = Replays::get().cutShort;
    // Paces 60 to 64 make five different files under five names. They are accepted whatever their
    // pace, since that is judged only when a run is re-played.
    for (int i = 0; i < 5; ++i) {
        const BoardClient::Answer sent =
            client->send(Replays::changed(base, [i](ReplayFile& r) { r.speed = 60 + i; }),
                         "f" + std::to_string(i));
        EXPECT_EQ(sent.status, 202) << sent.raw;
    }
    // Neither these bytes nor this name has been sent before, so only the limit of five can refuse
    // the sixth send.
    expectError(client->send(base, "flood"), 429,
                "too many runs sent from this address in a minute");
    EXPECT_EQ(client->get("/api/board").status, 200);
}

// Proven but not ranked: cut short, a slower pace, a practice game.
TEST_F(BoardOnSqlite, OnlyFinishedFullPaceGamesAreRanked) {
    startBoard();
    const std::string& route = Replays::get().route;
    const nlohmann::json cut = sendAndCheck(Replays::get().cutShort, "short");
    EXPECT_EQ(cut["status"], "verified");
    EXPECT_EQ(cut["finished"], false);
    EXPECT_GT(cut["frames"], 1000);
    EXPECT_LT(cut["frames"], 2000);
    // An offered pace below 100 is verified but not ranked, with the reason given; the pace of 75
    // below is rejected outright.
    const nlohmann::json slow =
        sendAndCheck(Replays::changed(route, [](ReplayFile& r) { r.speed = 70; }), "slow");
    EXPECT_EQ(slow["status"], "verified");
    EXPECT_EQ(slow["finished"], true);
    EXPECT_EQ(slow["speed"], 70);
    EXPECT_EQ(slow["ranked"], false);
    EXPECT_EQ(slow["reason"], "played at 70% pace");
    // A pace the game does not offer: re-played, found not valid, rejected
    // with the runner's reason.
    const nlohmann::json odd =
        sendAndCheck(Replays::changed(route, [](ReplayFile& r) { r.speed = 75; }), "odd");
    EXPECT_EQ(odd["status"], "rejected");
    EXPECT_EQ(odd["reason"], "its pace of 75 % is not one the game offers");
    EXPECT_EQ(odd["finished"], false);
    const nlohmann::json practice =
        sendAndCheck(Replays::changed(route, [](ReplayFile& r) { r.practice = true; }), "practice");
    EXPECT_EQ(practice["practice"], true);
    EXPECT_EQ(practice["ranked"], false);

    const nlohmann::json shown = client->get("/api/board").body;
    EXPECT_EQ(shown["runs"].size(), 0u);
    // The short game's whole segments are proven times all the same.
    ASSERT_TRUE(shown["segments"].contains("1a"));
    // One entry only: the slow and the practice game played this segment too, but their times do
    // not count.
    ASSERT_EQ(shown["segments"]["1a"].size(), 1u);
    EXPECT_EQ(shown["segments"]["1a"][0]["name"], "short");
    EXPECT_FALSE(shown["segments"].contains("2a"));
}

TEST_F(BoardOnSqlite, HiddenRunsLeaveTheBoardAndReportsAreKept) {
    startBoard();
    const BoardClient::Answer sent = client->send(Replays::get().route, "hidden");
    const std::string id = std::to_string(sent.body["id"].get<long long>());
    // The check must be over before the run is hidden; otherwise the board would be empty anyway
    // and prove nothing.
    client->waitForCheck(sent.body["id"]);
    expectError(client->post("/api/runs/" + id + "/hide", ""), 403);
    expectError(client->post("/api/runs/" + id + "/hide", "", "X-Board-Admin", "wrong"), 403);
    EXPECT_EQ(client->post("/api/runs/" + id + "/hide", "", "X-Board-Admin", kAdminToken).status,
              200);
    EXPECT_EQ(client->get("/api/board").body["runs"].size(), 0u);
    // Hiding takes a run off the board only: it can still be read by its id, and reported.
    EXPECT_EQ(client->get("/api/runs/" + id).body["hidden"], true);
    EXPECT_EQ(client->post("/api/runs/" + id + "/report", "looks tool-assisted").status, 200);
    EXPECT_EQ(client->get("/api/runs/" + id).body["reports"], 1);
    expectError(client->post("/api/runs/424242/report", "?"), 404);
}

// Killed with checks queued and one under way, the server started again
// checks every run exactly once; reverify then checks each once more.
TEST_F(BoardOnSqlite, TheQueueGoesOnAfterTheServerIsKilled) {
    // A single verifier with four whole games to re-play keeps checks waiting when the server is
    // killed.
    startBoard(1);
    const std::string& route = Replays::get().route;
    std::vector<long long> ids;
    for (int speed : {100, 90, 80, 70}) {
        const BoardClient::Answer sent =
            client->send(Replays::changed(route, [speed](ReplayFile& r) { r.speed = speed; }),
                         "k" + std::to_string(speed));
        ASSERT_EQ(sent.status, 202);
        ids.push_back(sent.body["id"]);
    }
    board->kill();
    startBoard(2);
    for (long long id : ids) {
        const nlohmann::json run = client->waitForCheck(id).body;
        EXPECT_EQ(run["status"], "verified");
        // A check cut off by the kill is not counted, so the count is 1 even for the run that was
        // under way.
        EXPECT_EQ(run["checks"], 1) << "run " << id;
    }
    EXPECT_EQ(board->stop(), 0);

    BoardProcess reverify(folder, {"reverify", "--db", "sqlite:" + folder + "/board.sqlite",
                                   "--runner", BoardProcess::runnerProgram(), "--data",
                                   testfiles::repositoryRoot() + "/data", "--verifiers", "2"});
    std::string error;
    ASSERT_TRUE(reverify.start(error, false)) << error;
    EXPECT_EQ(reverify.wait(), 0) << reverify.output();
    EXPECT_NE(reverify.output().find("checked 4 kept runs again: 4 verified, 0 rejected"),
              std::string::npos)
        << reverify.output();
    // Nothing is queued now and the board is only read: one check from serving and one from
    // reverify make 2.
    startBoard(0);
    for (long long id : ids)
        EXPECT_EQ(client->get("/api/runs/" + std::to_string(id)).body["checks"], 2);
}

// duskmarrow-board send: the run sent, its check waited for, the name's key
// kept for the next run under the name.
TEST_F(BoardOnSqlite, SendKeepsTheNamesKeyForTheNextRun) {
    startBoard();
    const std::string first = folder + "/first.dmreplay";
    const std::string second = folder + "/second.dmreplay";
    testfiles::writeFile(first, Replays::get().route);
    testfiles::writeFile(
        second, Replays::changed(Replays::get().cutShort, [](ReplayFile& r) { r.speed = 50; }));
    const std::string to = "http://127.0.0.1:" + std::to_string(board->port()) + "/";
    // No key is passed for the second file, so its success depends on the one kept after the
    // first: the board refuses a taken name without its key.
    for (const std::string& file : {first, second}) {
        BoardProcess send(folder, {"send", file, "--to", to, "--name", "owl <3"});
        std::string error;
        ASSERT_TRUE(send.start(error, false));
        EXPECT_EQ(send.wait(), 0) << send.output();
        if (file == first) {
            EXPECT_NE(send.output().find("verified: 3:31.30; the name's key is kept in " + folder +
                                         "/xdg-config/duskmarrow/board-keys"),
                      std::string::npos)
                << send.output();
        } else {
            EXPECT_NE(send.output().find(
                          "run 2 verified (the game did not reach the ending from a new game)"),
                      std::string::npos)
                << send.output();
        }
    }
    const std::string keys = testfiles::readFile(folder + "/xdg-config/duskmarrow/board-keys");
    // A line holds the address without its final slash, a tab, the name, a tab and the key. With
    // an address of 22 characters the first tab is therefore at offset 21.
    EXPECT_EQ(keys.find("\towl <3\t"), to.size() - 1) << keys;

    // The token file serves as a file that is no replay; the command passes on the board's words
    // and ends with status 1.
    BoardProcess refused(folder, {"send", folder + "/admin-token", "--to", to, "--name", "owl"});
    std::string error;
    ASSERT_TRUE(refused.start(error, false));
    EXPECT_EQ(refused.wait(), 1);
    EXPECT_NE(refused.output().find("the board refused the run (400): not a Duskmarrow replay"),
              std::string::npos)
        << refused.output();
}

} // namespace
