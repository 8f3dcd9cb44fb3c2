/*
 * Gets replay bytes by running the headless runner through the shell, and has the same runner
 * judge them. The first call of get() loads the two shared recordings from a folder kept between
 * test programs, and records those that are not there yet. changed() and verify() then work on
 * bytes the caller passes in, with numbered files in a separate scratch folder for what the runner
 * reads and writes.
 */
#include "Replays.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BoardProcess.h"
#include "support/Files.h"

namespace {

std::string scratch() {
    static const std::string folder = testfiles::makeScratchFolder("board-replays");
    return folder;
}

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

const Replays& Replays::get() {
    static const Replays replays;
    return replays;
}

Replays::Replays() {
    // Recorded once for every test program of this build: kept in a folder
    // named after the runner's build, each file written whole then renamed.
    struct stat built {};
    // The time and size of the runner go into the folder's name, so a rebuilt runner gets a new
    // folder instead of recordings made by the old one.
    stat(BoardProcess::runnerProgram().c_str(), &built);
    const char* tmp = std::getenv("TMPDIR");
    const std::string kept = std::string(tmp && *tmp ? tmp : "/tmp") + "/board-test-replays-" +
                             std::to_string(built.st_mtime) + "-" + std::to_string(built.st_size);
    // Fails harmlessly when an earlier test program already made the folder.
    mkdir(kept.c_str(), 0700);
    const auto load = [&kept](const std::string& name, long frames) {
        const std::string file = kept + "/" + name;
        std::string bytes = testfiles::readFile(file);
        if (bytes.empty()) {
            bytes = recordRoute(frames);
            // The process id keeps two test programs that record at once from writing the same
            // part file, and the rename within one folder shows readers either no file or a whole
            // one.
            testfiles::writeFile(file + ".part" + std::to_string(getpid()), bytes);
            std::rename((file + ".part" + std::to_string(getpid())).c_str(), file.c_str());
        }
        return bytes;
    };
    // A negative count leaves out --frames, so the whole route is recorded.
    route = load("route.dmreplay", -1);
    cutShort = load("cut-short.dmreplay", 2000);
}

std::string Replays::recordRoute(long frames) {
    static int made = 0;
    const std::string file = scratch() + "/route-" + std::to_string(++made) + ".dmreplay";
    // tests/route is a relative path, so the test program must be started from the folder that
    // holds tests.
    const std::string command = "'" + BoardProcess::runnerProgram() + "' --route tests/route" +
                                (frames >= 0 ? " --frames " + std::to_string(frames) : "") +
                                " --record '" + file + "' >/dev/null";
    if (run(command) != 0) throw std::runtime_error("the runner did not record: " + command);
    return testfiles::readFile(file);
}

std::string Replays::changed(const std::string& bytes,
                             const std::function<void(ReplayFile&)>& change) {
    ReplayFile replay;
    std::string error;
    if (!replay.decode(bytes, error)) throw std::runtime_error(error);
    change(replay);
    return replay.encode();
}

Replays::Said Replays::verify(const std::string& bytes) {
    static int checked = 0;
    const std::string base = scratch() + "/verify-" + std::to_string(++checked);
    testfiles::writeFile(base + ".dmreplay", bytes);
    Said said;
    said.status = run("'" + BoardProcess::runnerProgram() + "' --verify '" + base +
                      ".dmreplay' >'" + base + ".out' 2>'" + base + ".err'");
    said.out = testfiles::readFile(base + ".out");
    said.err = testfiles::readFile(base + ".err");
    // With no newline find gives npos, and substr then keeps the whole text.
    said.err = said.err.substr(0, said.err.find('\n'));
    return said;
}
