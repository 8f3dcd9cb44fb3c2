// Racing a ghost in the headless runner: a game raced against a replay plays
// and records exactly as without it, the ghost's wanderer is drawn where the
// ghost was at the same frame of its run, tinted and translucent, and a ghost
// that cannot be raced is named in one line while the game plays on.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ReplayFile.h"
#include "runner/Json.h"
#include "support/Delayed.h"
#include "support/Files.h"

namespace {

using testfiles::readFile;
using testfiles::repositoryRoot;
using testfiles::writeFile;

struct Result {
    int status = -1;
    std::string err;
};

struct Picture {
    int w = 0;
    int h = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * w + x]; }
};

Picture readPicture(const std::string& path) {
    Picture picture;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) return picture;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (argb == nullptr) return picture;
    picture.w = argb->w;
    picture.h = argb->h;
    for (int y = 0; y < argb->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            picture.rgb.push_back(row[x] & 0xFFFFFF);
    }
    SDL_FreeSurface(argb);
    return picture;
}

ReplayFile readReplay(const std::string& path) {
    ReplayFile replay;
    std::string error;
    EXPECT_TRUE(replay.decode(readFile(path), error)) << path << ": " << error;
    return replay;
}

// A replay's bytes with the date it was made at left out.
std::string undated(const std::string& path) {
    ReplayFile replay = readReplay(path);
    replay.date = 0;
    return replay.encode();
}

class Race : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = testfiles::makeScratchFolder("duskmarrow-ghost");
        ASSERT_NE(dir, "");
        // The shots are kept for a person to look at.
        shots = repositoryRoot() + "/out/ghost";
        ASSERT_EQ(std::system(("mkdir -p '" + shots + "'").c_str()), 0);
    }
    void TearDown() override { EXPECT_TRUE(testfiles::removeFolder(dir)); }

    Result run(const std::string& arguments) {
        const std::string command = "cd '" + repositoryRoot() +
                                    "' && LSAN_OPTIONS='suppressions=" + repositoryRoot() +
                                    "/tests/lsan.supp:print_suppressions=0' XDG_DATA_HOME='" + dir +
                                    "/data' XDG_CONFIG_HOME='" + dir + "/config' '" +
                                    testfiles::builtProgram("duskmarrow-headless") + "' " +
                                    arguments + " 2>'" + dir + "/err.txt'";
        Result result;
        const int raw = std::system(command.c_str());
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.err = readFile(dir + "/err.txt");
        return result;
    }

    Json state(const std::string& name) {
        Json json;
        const std::string text = readFile(dir + "/" + name);
        EXPECT_TRUE(parseJson(text, json)) << name << ": " << text;
        return json;
    }

    // The route played to its end (or for a number of frames), kept as a replay.
    std::string route(int frames = -1) {
        const std::string path = dir + "/route.dmreplay";
        const Result result =
            run("--route tests/route --record '" + path + "' --state '" + dir + "/route.json'" +
                (frames < 0 ? "" : " --frames " + std::to_string(frames)));
        EXPECT_EQ(result.status, 0) << result.err;
        return path;
    }

    // The wanderer's state after a frame of a replay's run.
    Json wandererAt(const std::string& replay, uint64_t frame, const std::string& name) {
        writeFile(dir + "/" + name + ".txt",
                  std::to_string(frame) + " state " + dir + "/" + name + ".json\n");
        const Result result =
            run("--replay '" + replay + "' --script '" + dir + "/" + name + ".txt'");
        EXPECT_EQ(result.status, 0) << result.err;
        return state(name + ".json");
    }

    std::string dir;
    std::string shots;
};

// A game raced against the route's own replay, played with the same keys,
// records the same replay (its date aside) and ends in the same state; the
// ghost holds every frame of the run in a few hundred kilobytes at most.
TEST_F(Race, ARacedGameRecordsExactlyAsWithoutAGhost) {
    const std::string alone = route();
    const Result raced = run("--route tests/route --race '" + alone + "' --record '" + dir +
                             "/raced.dmreplay' --state '" + dir + "/raced.json'");
    ASSERT_EQ(raced.status, 0) << raced.err;
    EXPECT_EQ(undated(dir + "/raced.dmreplay"), undated(alone));
    EXPECT_EQ(readFile(dir + "/raced.json"), readFile(dir + "/route.json"));
    EXPECT_EQ(state("raced.json")["scene"].number, 18) << "the raced route reaches the ending";

    unsigned long frames = 0, bytes = 0;
    double seconds = 0;
    ASSERT_EQ(std::sscanf(raced.err.c_str(), "ghost: %lu frames, %lu bytes, made in %lf s", &frames,
                          &bytes, &seconds),
              3)
        << raced.err;
    EXPECT_EQ(frames, readReplay(alone).frames()) << "one place for every frame of the run";
    EXPECT_LE(bytes, 300u * 1024u);
    std::printf("the route's ghost: %lu frames, %lu bytes, made in %.3f s\n", frames, bytes,
                seconds);

    // A ghost whose game goes its own way and ends elsewhere (the route a
    // second late, which strays in 1a) changes nothing either.
    const std::string late = dir + "/late.dmreplay";
    writeFile(late, testreplays::delayed(readReplay(alone), 60).encode());
    const Result lateRace = run("--route tests/route --race '" + late + "' --record '" + dir +
                                "/raced.dmreplay' --state '" + dir + "/raced.json'");
    ASSERT_EQ(lateRace.status, 0) << lateRace.err;
    EXPECT_EQ(undated(dir + "/raced.dmreplay"), undated(alone));
    EXPECT_EQ(readFile(dir + "/raced.json"), readFile(dir + "/route.json"));

    // A raced run is kept and proved as any other: the best is the run.
    const Result kept = run("--route tests/route --keep --race '" + alone + "'");
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(readFile(dir + "/data/duskmarrow/bests.txt")
                  .find("run " + std::to_string(readReplay(alone).frames()) + "\n"),
              std::string::npos);
    EXPECT_EQ(undated(dir + "/data/duskmarrow/bests/run.dmreplay"), undated(alone));
}

// The shot of a raced game against the shot of the same game alone: what
// differs is the ghost, and only the ghost.
struct GhostSeen {
    int pixels = 0;   // pixels that differ
    int outside = 0;  // of them, outside the ghost's picture at its place
    int untinted = 0; // of them, not the ghost's tint laid over the picture alone
};

GhostSeen ghostIn(const Picture& raced, const Picture& alone, int gx, int gy) {
    GhostSeen seen;
    for (int y = 0; y < raced.h; ++y) {
        for (int x = 0; x < raced.w; ++x) {
            const uint32_t a = alone.at(x, y), r = raced.at(x, y);
            if (a == r) continue;
            ++seen.pixels;
            if (x < gx || x >= gx + 32 || y < gy || y >= gy + 32) ++seen.outside;
            // raced = 60 % of alone + 40 % of the tint (darkened where the
            // wanderer's picture is dark): the colour laid over, per channel.
            int laid[3];
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;
                const int under = static_cast<int>(a >> shift & 0xFF);
                const int over = static_cast<int>(r >> shift & 0xFF);
                laid[c] = (over * 255 - under * 153) / 102;
            }
            // The tint is 120, 140, 230 at 170/255 to full: blue well above
            // the others, each within its range (rounding aside).
            const bool tinted = laid[2] >= 140 && laid[2] <= 240 && laid[0] >= 65 &&
                                laid[0] <= 130 && laid[1] >= 80 && laid[1] <= 150;
            if (!tinted) ++seen.untinted;
        }
    }
    return seen;
}

// Raced against the route a second late (sixty frames of no key first), the
// ghost is drawn where the route was a second earlier, moved by the live
// game's view; raced against the route itself, it lies exactly under the
// live wanderer and shows nowhere.
TEST_F(Race, TheGhostIsDrawnWhereItWasAtTheSameFrameOfItsRun) {
    const std::string alone = route(400);
    const std::string late = dir + "/late.dmreplay";
    writeFile(late, testreplays::delayed(readReplay(alone), 60).encode());
    // Frames shown since the program started, title included.
    const int shown = 210;
    const std::string at = std::to_string(shown);
    writeFile(dir + "/shot.txt",
              at + " shot " + dir + "/raced.png\n" + at + " state " + dir + "/raced.json\n");
    Result result = run("--route tests/route --frames " + at + " --race '" + late + "' --record '" +
                        dir + "/raced.dmreplay' --script '" + dir + "/shot.txt'");
    ASSERT_EQ(result.status, 0) << result.err;
    writeFile(dir + "/alone.txt", at + " shot " + dir + "/alone.png\n");
    ASSERT_EQ(
        run("--route tests/route --frames " + at + " --script '" + dir + "/alone.txt'").status, 0);
    writeFile(dir + "/self.txt", at + " shot " + dir + "/self.png\n");
    result = run("--route tests/route --frames " + at + " --race '" + alone + "' --script '" + dir +
                 "/self.txt'");
    ASSERT_EQ(result.status, 0) << result.err;

    // The frame of the run the shot shows, and the live wanderer there.
    const uint64_t frame = readReplay(dir + "/raced.dmreplay").frames();
    // Early in 1a, before the late ghost meets what the route met a second
    // earlier (and goes its own way from there).
    ASSERT_GE(frame, 100u);
    ASSERT_LE(frame, 175u);
    const Json live = state("raced.json");
    ASSERT_EQ(live["stage"]["class"].text, "Stage1a");
    const Json routeThen = wandererAt(alone, frame, "then");
    ASSERT_EQ(routeThen["player"]["x"].number, live["player"]["x"].number)
        << "the shot shows frame " << frame << " of the run";
    // The ghost at the same frame of its run is the route a second earlier.
    const Json ghost = wandererAt(late, frame, "ghost");
    const Json earlier = wandererAt(alone, frame - 60, "earlier");
    ASSERT_EQ(ghost["player"]["x"].number, earlier["player"]["x"].number);
    ASSERT_EQ(ghost["player"]["y"].number, earlier["player"]["y"].number);
    ASSERT_NE(ghost["player"]["x"].number, live["player"]["x"].number) << "the ghost is behind";

    const auto whole = [](double v) { return static_cast<int>(v); };
    const double lx = live["player"]["x"].number, ly = live["player"]["y"].number;
    const int gx = whole(ghost["player"]["x"].number) +
                   (whole(lx - live["stage"]["viewX"].number) - whole(lx));
    const int gy = whole(ghost["player"]["y"].number) +
                   (whole(ly - live["stage"]["viewY"].number) - whole(ly));

    const Picture raced = readPicture(dir + "/raced.png");
    const Picture plain = readPicture(dir + "/alone.png");
    const Picture self = readPicture(dir + "/self.png");
    ASSERT_EQ(raced.w, 640);
    ASSERT_EQ(plain.rgb.size(), raced.rgb.size());
    ASSERT_EQ(self.rgb.size(), raced.rgb.size());
    const GhostSeen seen = ghostIn(raced, plain, gx, gy);
    EXPECT_GE(seen.pixels, 100) << "the ghost at " << gx << ", " << gy;
    EXPECT_EQ(seen.outside, 0) << "nothing but the ghost differs, at " << gx << ", " << gy;
    EXPECT_EQ(seen.untinted, 0) << "the ghost is the tint at 40 %";
    EXPECT_EQ(ghostIn(self, plain, 0, 0).pixels, 0)
        << "the route's own ghost lies under the wanderer, hidden by it";
    ASSERT_EQ(
        std::system(("cp '" + dir + "/raced.png' '" + shots + "/1a-a-second-behind.png'").c_str()),
        0);
}

// In a boss fight: the route raced against itself made a second late in the
// fight with 1c's boss (standing still there for sixty frames): the ghost
// shows apart from the live wanderer, in the same room.
TEST_F(Race, TheGhostShowsInABossFight) {
    const std::string alone = route(1800);
    const std::string late = dir + "/late.dmreplay";
    // 1c is entered at frame 1405, after two wipes of 40 frames without a
    // keyboard refresh.
    writeFile(late, testreplays::delayed(readReplay(alone), 60, 1400, 1480).encode());
    writeFile(dir + "/boss.txt",
              "1640 shot " + dir + "/boss.png\n1640 state " + dir + "/boss.json\n");
    const Result result = run("--route tests/route --frames 1640 --race '" + late + "' --script '" +
                              dir + "/boss.txt'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(state("boss.json")["stage"]["class"].text, "Stage1c");
    writeFile(dir + "/plain.txt", "1640 shot " + dir + "/plain.png\n");
    ASSERT_EQ(run("--route tests/route --frames 1640 --script '" + dir + "/plain.txt'").status, 0);
    const Picture raced = readPicture(dir + "/boss.png");
    const Picture plain = readPicture(dir + "/plain.png");
    ASSERT_EQ(raced.rgb.size(), plain.rgb.size());
    const GhostSeen seen = ghostIn(raced, plain, -1000, -1000);
    EXPECT_GE(seen.pixels, 100) << "the ghost shows apart from the live wanderer";
    EXPECT_EQ(seen.untinted, 0);
    ASSERT_EQ(std::system(("cp '" + dir + "/boss.png' '" + shots + "/1c-boss.png'").c_str()), 0);
}

// A ghost that cannot be raced (damaged, missing, made on other game data) is
// named in one line, and the game plays on and records without it.
TEST_F(Race, AGhostRefusedIsNamedOnceAndTheGamePlaysOn) {
    writeFile(dir + "/junk.dmreplay", std::string("DMREPLAY\x02\x00\x00\x00 not really", 22));
    ReplayFile other =
        readReplay(repositoryRoot() + "/tests/fuzz/corpus/replay/1a-closed.dmreplay");
    other.dataChecksum ^= 1;
    writeFile(dir + "/other.dmreplay", other.encode());
    const struct {
        std::string file;
        const char* reason;
    } cases[] = {{dir + "/junk.dmreplay", "checksum does not match"},
                 {dir + "/missing.dmreplay", "cannot read the replay"},
                 {dir + "/other.dmreplay", "recorded on other game data"}};
    for (const auto& c : cases) {
        const Result result = run("--route tests/route --frames 300 --race '" + c.file +
                                  "' --record '" + dir + "/played.dmreplay'");
        EXPECT_EQ(result.status, 0) << c.file;
        EXPECT_EQ(result.err.rfind("duskmarrow: " + c.file + " cannot be raced: ", 0), 0u)
            << result.err;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_GT(readReplay(dir + "/played.dmreplay").frames(), 200u) << "the game played on";
    }
}

} // namespace
