/*
 * Judges a replay either by reading it or by having the runner play it again. start() comes first:
 * it has the runner record a one-frame game and keeps the data checksum found in it, which
 * screen() then compares with every file. check() does not use that checksum; it turns the way the
 * child process ended, and the proof it printed, into an Outcome.
 */
#include "board/Verifier.h"

#include <fstream>
#include <iterator>

#include "platform/ReplayFile.h"

namespace {

// The runner's refusal without its name and the file's: "duskmarrow-headless:
// /dev/stdin: the file is cut short" says "the file is cut short".
std::string refusal(const std::string& err) {
    std::string line = err.substr(0, err.find('\n'));
    // The order matters: a prefix is cut only from the front of the line, so the file's name is
    // reached once the runner's is gone.
    for (const std::string prefix : {"duskmarrow-headless: ", "/dev/stdin: "})
        if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    return line.empty() ? "the runner refused the file without a reason" : line;
}

} // namespace

Verifier::Verifier(Settings settings)
    : settings_(std::move(settings)), sandbox_(settings_.runner, settings_.data, settings_.limits) {
}

bool Verifier::start(std::string& error) {
    if (!sandbox_.prepare(error)) return false;
    // One frame of the first segment, recorded: its header carries the
    // checksum of the data the runner reads.
    const std::string probe = sandbox_.folder() + "/home/probe.dmreplay";
    const Sandbox::Result made =
        sandbox_.run({"--scene", "2", "--frames", "1", "--record", "home/probe.dmreplay"}, "");
    std::ifstream in(probe, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // Removed before the result is judged, so that a failed start leaves no probe behind either.
    std::remove(probe.c_str());
    ReplayFile replay;
    std::string why;
    if (made.exitCode != 0 || !replay.decode(bytes, why)) {
        error = "the runner " + settings_.runner + " does not play the data in " + settings_.data +
                (made.err.empty() ? "" : ": " + refusal(made.err));
        return false;
    }
    checksum_ = replay.dataChecksum;
    return true;
}

bool Verifier::screen(const std::string& bytes, std::string& error) const {
    ReplayFile replay;
    if (!replay.decode(bytes, error) || !replay.fitsData(checksum_, error)) return false;
    if (static_cast<int64_t>(replay.frames()) > settings_.mostFrames) {
        // 3600 frames are a minute at 60 a second: the default 216000 gives 60. The division drops
        // any part of a minute.
        error = "the game is longer than the board takes (" +
                std::to_string(settings_.mostFrames / 3600) + " minutes)";
        return false;
    }
    return true;
}

Verifier::Outcome Verifier::check(const std::string& bytes) const {
    Outcome outcome;
    const Sandbox::Result result = sandbox_.run(
        {"--verify", "/dev/stdin", "--frames", std::to_string(settings_.mostFrames + 1)}, bytes);
    // The exit code is looked at last, once a child that never started, ran out of time or died by
    // a signal has been ruled out.
    if (!result.started) {
        outcome.reason = "the runner could not be started";
    } else if (result.timedOut) {
        outcome.reason =
            "the re-play took longer than " + std::to_string(settings_.limits.wallSeconds) + " s";
    } else if (result.signal != 0) {
        outcome.reason = "the re-play was stopped (signal " + std::to_string(result.signal) + ")";
    } else if (result.exitCode == 2) {
        outcome.reason = refusal(result.err);
    } else if (result.exitCode == 0 || result.exitCode == 1) {
        std::string error;
        // Exit codes 0 and 1 both come with a proof to read, and proof.valid decides, not the
        // code. Output that cannot be parsed leaves verified false.
        if (!outcome.proof.parse(result.out, error)) {
            outcome.reason = error;
        } else {
            outcome.verified = outcome.proof.valid;
            outcome.reason = outcome.proof.notRankedBecause();
        }
    } else {
        outcome.reason = "the runner failed (status " + std::to_string(result.exitCode) + ")";
    }
    return outcome;
}
