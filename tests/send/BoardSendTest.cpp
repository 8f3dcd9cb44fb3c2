// The desktop game sends its best run to a real leaderboard: the title's entry
// appears once a board is set and a best run is kept, sends the kept best's
// replay on a worker thread, keeps the name's key and sends it again later,
// and says in one line what came of it, also when the board is not there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "board/BoardProcess.h"
#include "platform/ReplayDeck.h"
#include "platform/Settings.h"
#include "platform/sdl/BoardEntry.h"
#include "platform/sdl/CurlBoardSender.h"
#include "platform/sdl/Menu.h"
#include "stages/Stage.h"
#include "support/Files.h"

namespace {

struct Host : Menu::Host {
    void apply(const Settings&) override {}
    void preview(bool) override {}
    void close() override {}
    void backToTitle() override {}
    void quit() override {}
};

std::vector<std::string> labels(const Menu& menu) {
    std::vector<std::string> out;
    for (const Menu::Item& item : menu.items())
        out.push_back(item.label);
    return out;
}

// The line of the menu's first page that starts with `start`, or "".
std::string lineStarting(const Menu& menu, const std::string& start) {
    for (const std::string& label : labels(menu))
        if (label.rfind(start, 0) == 0) return label;
    return "";
}

// A standard output of a shell command.
std::string output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

class BoardSend : public ::testing::Test {
  protected:
    static void TearDownTestSuite() { testfiles::removeFolder(folder); }

    // One best run for the whole program: the route's game kept by the
    // runner as the window keeps it, in the program's own data folder. The
    // game describes itself to the platform (its segments and map files) as
    // the window's game does when it starts, so the kept best can be checked.
    static void keepBestRun() {
        if (!folder.empty()) {
            ASSERT_TRUE(kept) << "the best run could not be kept";
            return;
        }
        folder = testfiles::makeScratchFolder("board-send");
        ASSERT_FALSE(folder.empty());
        ASSERT_STREQ(stageName(STAGE_1A), "1a");
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        const std::string command = "'" + BoardProcess::runnerProgram() +
                                    "' --route tests/route --keep >'" + folder + "/keep.txt' 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << testfiles::readFile(folder + "/keep.txt");
        std::string why;
        ASSERT_TRUE(ReplayDeck::bestRunHolds(ReplayDeck::bests(), why)) << why;
        kept = true;
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(keepBestRun());
        std::remove(CurlBoardSender::keysFile().c_str());
        board.reset(new BoardProcess(
            folder,
            {"serve", "--listen", "127.0.0.1:0", "--db",
             "sqlite:" + folder + "/board-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sqlite",
             "--runner", BoardProcess::runnerProgram(), "--data",
             testfiles::repositoryRoot() + "/data", "--admin-token-file",
             folder + "/admin-token"}));
        std::string error;
        ASSERT_TRUE(board->start(error)) << error;
        url = "http://127.0.0.1:" + std::to_string(board->port());
    }
    void TearDown() override { board.reset(); }

    // The board's run as its API shows it.
    std::string run(int id) const {
        return output("curl -s " + url + "/api/runs/" + std::to_string(id));
    }

    static std::string folder;
    static bool kept;
    std::unique_ptr<BoardProcess> board;
    std::string url;
};

std::string BoardSend::folder;
bool BoardSend::kept = false;

// Sends through the sender the title uses, waiting (with a deadline) for the
// worker to end; its outcome line.
std::string sendAndWait(BoardSender& sender, const std::string& url, const std::string& name,
                        const std::string& bytes) {
    sender.start(url, name, bytes);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sender.busy() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(sender.busy()) << "the send did not end";
    return sender.outcome();
}

} // namespace

// The title offers the entry once a board is set; chosen, it sends the kept
// best while the menu goes on, and the line shows the run queued. The board
// lists it under the name, the name's key is kept, and the same run sent
// again with that key is one the board had.
TEST_F(BoardSend, TheTitleSendsTheBestRunAndKeepsTheNamesKey) {
    Host host;
    Settings settings;
    settings.boardName = "ada";
    Menu menu(host, settings);
    BoardEntry::add(menu, settings);
    menu.open(true);
    EXPECT_EQ(lineStarting(menu, "Send"), "") << "no board is set";

    settings.board = url + "/";
    menu.refresh();
    ASSERT_EQ(lineStarting(menu, "Send"), "Send the best run to the board");
    const std::vector<std::string> shown = labels(menu);
    size_t line = 0;
    while (shown[line] != "Send the best run to the board")
        ++line;
    menu.tap(static_cast<int>(line), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string outcome;
    while (outcome.empty() && std::chrono::steady_clock::now() < deadline) {
        if (BoardEntry::outcomeChanged()) menu.refresh();
        outcome = lineStarting(menu, "Sent");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(outcome, "Sent: run 1 queued");

    const std::string listed = run(1);
    EXPECT_NE(listed.find("\"name\":\"ada\""), std::string::npos) << listed;
    EXPECT_TRUE(listed.find("\"status\":\"queued\"") != std::string::npos ||
                listed.find("\"status\":\"verifying\"") != std::string::npos ||
                listed.find("\"status\":\"verified\"") != std::string::npos)
        << listed;
    const std::string keys = testfiles::readFile(CurlBoardSender::keysFile());
    EXPECT_EQ(keys.rfind(url + "\tada\t", 0), 0u) << keys;
    EXPECT_EQ(keys.size(), url.size() + 5 + 32 + 1) << "one line, a 32-digit key: " << keys;

    std::string bytes = testfiles::readFile(ReplayDeck::bestRunReplay());
    std::unique_ptr<BoardSender> sender = BoardSender::make();
    EXPECT_EQ(sendAndWait(*sender, url, "ada", bytes), "Sent before: run 1");
    EXPECT_EQ(testfiles::readFile(CurlBoardSender::keysFile()), keys) << "no second key";
}

// Without the name's key the board's own refusal is the line; with no board
// listening, one line says so and nothing is kept.
TEST_F(BoardSend, RefusedAndUnreachableBoardsSayWhyInOneLine) {
    const std::string bytes = testfiles::readFile(ReplayDeck::bestRunReplay());
    std::unique_ptr<BoardSender> sender = BoardSender::make();
    ASSERT_EQ(sendAndWait(*sender, url, "bob", bytes), "Sent: run 1 queued");
    std::remove(CurlBoardSender::keysFile().c_str());
    EXPECT_EQ(sendAndWait(*sender, url, "bob", bytes), "this name is taken: send its key");

    board->kill();
    EXPECT_EQ(sendAndWait(*sender, url, "carol", bytes), "The board could not be reached");
    EXPECT_EQ(testfiles::readFile(CurlBoardSender::keysFile()), "");
}
