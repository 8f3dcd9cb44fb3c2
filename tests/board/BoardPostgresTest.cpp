// The board on PostgreSQL with verifiers in other processes: a thousand mixed
// submissions through HTTP, a verifier killed mid-check, the database
// restarted under the load. Each leaves every run checked exactly once,
// nothing lost and nothing doubled. Each test has a cluster of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "BoardClient.h"
#include "BoardProcess.h"
#include "PgCluster.h"
#include "Replays.h"
#include "support/Files.h"

namespace {

class BoardOnPostgres : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = testfiles::makeScratchFolder("board-postgres");
        std::string error;
        ASSERT_TRUE(cluster.start(error)) << error;
    }
    void TearDown() override {
        workers.clear();
        server.reset();
        testfiles::removeFolder(folder);
    }
    // A re-play may take up to a minute on a loaded machine (the runner is
    // built with the sanitizers); a lease runs out 5 s after that.
    std::vector<std::string> common() const {
        return {"--db",      cluster.url(),
                "--runner",  BoardProcess::runnerProgram(),
                "--data",    testfiles::repositoryRoot() + "/data",
                "--timeout", timeout,
                "--lease",   lease,
                "--poll-ms", "1000"};
    }
    // The runs not verified once, with their reasons, for a failure's message.
    std::string notVerified() const {
        return cluster.value("SELECT string_agg(id || ' ' || status || ' ' || checks || ' ' || "
                             "reason, '; ') FROM runs WHERE status <> 'verified' OR checks <> 1");
    }
    void startServer() {
        std::vector<std::string> arguments = {"serve", "--listen", "127.0.0.1:0", "--verifiers",
                                              "0",     "--rate",   "100000"};
        for (const std::string& word : common())
            arguments.push_back(word);
        server.reset(new BoardProcess(folder, arguments));
        std::string error;
        ASSERT_TRUE(server->start(error)) << error;
        client.reset(new BoardClient(server->port()));
    }
    BoardProcess& startWorker() {
        std::vector<std::string> arguments = {"work", "--verifiers", "1"};
        for (const std::string& word : common())
            arguments.push_back(word);
        workers.emplace_back(new BoardProcess(folder, arguments));
        std::string error;
        EXPECT_TRUE(workers.back()->start(error, false)) << error;
        return *workers.back();
    }
    int64_t count(const std::string& where) const {
        return std::atoll(cluster.value("SELECT count(*) FROM runs WHERE " + where).c_str());
    }
    // Waits until no check is queued or under way.
    bool waitForQueue(int seconds) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (cluster.value(
                    "SELECT count(*) FROM runs WHERE status IN ('queued', 'verifying')") == "0")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }
    // The route's game, told apart by the date it claims to have started.
    static std::string routeOn(int64_t date) {
        return Replays::changed(Replays::get().route, [date](ReplayFile& r) { r.date = date; });
    }

    std::string timeout = "60";
    std::string lease = "65";
    std::string folder;
    PgCluster cluster;
    std::unique_ptr<BoardProcess> server;
    std::vector<std::unique_ptr<BoardProcess>> workers;
    std::unique_ptr<BoardClient> client;
};

TEST_F(BoardOnPostgres, AThousandMixedSubmissionsAreEachCheckedOnce) {
    startServer();
    startWorker();
    startWorker();
    const Replays& replays = Replays::get();

    // 32 different files: the route and the short game as recorded, ten of
    // each told apart by their date, five at slower paces, five practice games.
    std::vector<std::string> distinct = {replays.route, replays.cutShort};
    for (int i = 0; i < 10; ++i) {
        distinct.push_back(routeOn(1800000000 + i));
        distinct.push_back(
            Replays::changed(replays.cutShort, [i](ReplayFile& r) { r.date += i + 1; }));
    }
    for (int i = 0; i < 5; ++i) {
        distinct.push_back(
            Replays::changed(replays.route, [i](ReplayFile& r) { r.speed = 50 + 10 * i; }));
        distinct.push_back(Replays::changed(replays.route, [i](ReplayFile& r) {
            r.practice = true;
            r.date += i;
        }));
    }
    struct Item {
        std::string bytes;
        int group = -1; // which of the distinct files; -1 for a damaged one
        BoardClient::Answer answer;
    };
    std::vector<Item> items(1000);
    size_t sent = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        Item& item = items[i];
        if (i % 4 == 3) {
            // Damaged: cut short at some length, or one byte changed.
            std::string bytes = replays.route;
            if (i % 8 == 3)
                bytes.resize(i % bytes.size());
            else
                bytes[(i * 7919) % bytes.size()] ^= static_cast<char>(1 + i % 255);
            item.bytes = bytes;
        } else {
            item.group = static_cast<int>(sent++ % distinct.size());
            item.bytes = distinct[static_cast<size_t>(item.group)];
        }
    }
    std::atomic<size_t> next{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 8; ++t)
        senders.emplace_back([&] {
            BoardClient own(server->port());
            for (size_t i = next++; i < items.size(); i = next++)
                items[i].answer = own.send(items[i].bytes, "n" + std::to_string(i));
        });
    for (std::thread& sender : senders)
        sender.join();

    // Each file is one run: one 202, its repeats 200 with the same id; every
    // damaged file 400.
    std::map<int, std::vector<const Item*>> byGroup;
    for (const Item& item : items) {
        if (item.group < 0) {
            EXPECT_EQ(item.answer.status, 400) << item.answer.raw;
            continue;
        }
        byGroup[item.group].push_back(&item);
    }
    ASSERT_EQ(byGroup.size(), distinct.size());
    for (const auto& group : byGroup) {
        int created = 0;
        for (const Item* item : group.second) {
            created += item->answer.status == 202;
            EXPECT_TRUE(item->answer.status == 202 || item->answer.status == 200)
                << item->answer.raw;
            EXPECT_EQ(item->answer.body.value("id", -1LL),
                      group.second.front()->answer.body.value("id", -2LL));
        }
        EXPECT_EQ(created, 1) << "file " << group.first;
    }

    ASSERT_TRUE(waitForQueue(240)) << server->output();
    EXPECT_EQ(count("true"), 32);
    EXPECT_EQ(count("status = 'verified'"), 32) << notVerified();
    EXPECT_EQ(count("checks <> 1"), 0);
    for (const auto& worker : workers)
        EXPECT_NE(worker->output().find(" verified"), std::string::npos) << worker->output();

    // Eleven finished full-pace games (the route and its ten dates), each
    // under the name that sent it first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    nlohmann::json board;
    do {
        board = client->get("/api/board").body;
    } while (board["runs"].size() < 11 && std::chrono::steady_clock::now() < deadline);
    ASSERT_EQ(board["runs"].size(), 11u);
    for (const auto& run : board["runs"])
        EXPECT_EQ(run["time"], "3:31.30");
    EXPECT_EQ(board["segments"]["1a"][0]["frames"], 558);
    EXPECT_EQ(board["segments"]["1a"].size(), 22u); // the route's and the short game's
    EXPECT_EQ(board["sum_of_best"]["frames"], 12678);
}

TEST_F(BoardOnPostgres, AVerifierKilledMidCheckLosesItsLeaseToAnother) {
    // The lease short enough for the takeover to come soon.
    timeout = "25";
    lease = "30";
    startServer();
    BoardProcess& first = startWorker();
    std::vector<long long> ids;
    for (int i = 0; i < 3; ++i) {
        const BoardClient::Answer sent =
            client->send(routeOn(1800000100 + i), "k" + std::to_string(i));
        ASSERT_EQ(sent.status, 202) << sent.raw;
        ids.push_back(sent.body["id"]);
    }
    // Killed while it holds a check.
    const std::string held = "worker LIKE '%/" + std::to_string(first.pid()) + "/%'";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (count("status = 'verifying' AND " + held) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string taken = cluster.value("SELECT id FROM runs WHERE " + held);
    ASSERT_FALSE(taken.empty());
    first.kill();
    BoardProcess& second = startWorker();

    ASSERT_TRUE(waitForQueue(120)) << second.output();
    EXPECT_EQ(count("true"), 3);
    EXPECT_EQ(count("status = 'verified' AND checks = 1"), 3) << notVerified();
    EXPECT_NE(second.output().find("run " + taken + " verified"), std::string::npos)
        << second.output();
}

TEST_F(BoardOnPostgres, TheServerAndVerifiersComeBackAfterTheDatabaseRestarts) {
    startServer();
    startWorker();
    startWorker();
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(client->send(routeOn(1800000200 + i), "a" + std::to_string(i)).status, 202);
    // Restarted once checks are under way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (count("status = 'verified'") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string error;
    ASSERT_TRUE(cluster.stop(error)) << error;
    ASSERT_TRUE(cluster.start(error)) << error;
    for (int i = 0; i < 6; ++i) {
        const BoardClient::Answer sent =
            client->send(routeOn(1800000300 + i), "b" + std::to_string(i));
        ASSERT_EQ(sent.status, 202) << sent.raw;
    }
    ASSERT_TRUE(waitForQueue(180)) << server->output();
    EXPECT_EQ(count("true"), 12);
    EXPECT_EQ(count("status = 'verified' AND checks = 1"), 12) << notVerified();
    EXPECT_EQ(client->get("/api/board").status, 200);
}

} // namespace
