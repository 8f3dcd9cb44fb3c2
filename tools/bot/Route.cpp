/*
 * Keeps the table of legs and turns key recordings into text files and back. legs() is built once
 * from scene codes and doors, with boss flags and following scenes looked up in the stage rules,
 * and fileName() takes a file's number and name from a leg's place in it. write() stores keys only
 * at the frames where they change; read() checks such a file line by line and spreads the changes
 * out to one entry per frame again. Both depend on the same order of key letters, and holdKeys()
 * passes one entry on to the headless keyboard.
 */
#include "tools/bot/Route.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/Main.h"
#include "assets/Input.h"
#include "platform/headless/Headless.h"
#include "stages/Stage.h"
#include "world/File.h"

namespace route {

// Sets each of the five keys to pressed or released, so no key lingers from the frame before;
// holdKeys(0) lets go of them all.
void holdKeys(Keys keys) {
    headless::setKey(KEY_LEFT, (keys & LEFT) != 0);
    headless::setKey(KEY_RIGHT, (keys & RIGHT) != 0);
    headless::setKey(KEY_Z, (keys & JUMP) != 0);
    headless::setKey(KEY_X, (keys & SHOOT) != 0);
    headless::setKey(KEY_DOWN, (keys & DOWN) != 0);
}

namespace {
// The letter at index n stands for bit 1 << n, so this order is tied to the enum of Keys: L is 1,
// R 2, Z 4, X 8, D 16. Changing it would change the meaning of files already written.
const char kLetters[] = "LRZXD";
} // namespace

// Letters come out in bit order: keys 9 (LEFT and SHOOT) give "LX".
std::string keyLetters(Keys keys) {
    std::string text;
    for (int bit = 0; bit < 5; ++bit) {
        if ((keys & (1 << bit)) != 0) text += kLetters[bit];
    }
    return text.empty() ? "-" : text;
}

namespace {

// A leg's boss flag and the scene it leads to, from its segment's rules.
Leg makeLeg(const char* name, int scene, int door) {
    // The leg starts as no boss room leading to SCENE_END. That stays so when the scene belongs to
    // no stage, and the next scene stays when no exit carries the door's code.
    Leg leg{name, scene, false, door, SCENE_END};
    StageId id;
    int entry = 0;
    if (!stageOfScene(scene, id, entry)) return leg;
    const StageRules& rules = stageRules(id);
    leg.boss = rules.bossRoom;
    for (const StageRules::Exit& exit : rules.exits) {
        if (exit.code == door) leg.nextScene = exit.scene;
    }
    return leg;
}

} // namespace

// Built on the first call and kept, so references to legs stay valid. A leg's position is its
// number in file names and, counted from 1, in --from and --to, so an inserted leg renumbers those
// behind it.
const std::vector<Leg>& legs() {
    // clang-format off
    static const std::vector<Leg> all = {
        makeLeg("1a-to-1b",       SCENE_STAGE1A,      5),
        makeLeg("1b-back-to-1a",  SCENE_STAGE1B,      5),
        makeLeg("1a-again-to-1b", SCENE_STAGE1A_BACK, 5),
        makeLeg("1b-to-1c",       SCENE_STAGE1B,      6),
        makeLeg("1c-boss",        SCENE_STAGE1C,      5),
        makeLeg("2a-to-2b",       SCENE_STAGE2A,      6),
        makeLeg("2b-back-to-2a",  SCENE_STAGE2B,      5),
        makeLeg("2a-again-to-2b", SCENE_STAGE2A_BACK, 6),
        makeLeg("2b-to-2c",       SCENE_STAGE2B,      6),
        makeLeg("2c-boss",        SCENE_STAGE2C,      5),
        makeLeg("3a-to-3b",       SCENE_STAGE3A,      5),
        makeLeg("3b-back-to-3a",  SCENE_STAGE3B,      5),
        makeLeg("3a-again-to-3b", SCENE_STAGE3A_BACK, 5),
        makeLeg("3b-to-3c",       SCENE_STAGE3B,      6),
        makeLeg("3c-back-to-3b",  SCENE_STAGE3C,      5),
        makeLeg("3b-again-to-3c", SCENE_STAGE3B_BACK, 6),
        makeLeg("3c-to-3d",       SCENE_STAGE3C,      6),
        makeLeg("3d-boss",        SCENE_STAGE3D,      5),
        makeLeg("4a-to-4b",       SCENE_STAGE4A,      5),
        makeLeg("4b-boss",        SCENE_STAGE4B,      5),
    };
    // clang-format on
    return all;
}

// segment is written only on success, but entry goes to stageOfScene() first and may have changed
// even when the answer is false.
bool runningSegment(int scene, std::string& segment, int& entry) {
    StageId id;
    if (!stageOfScene(scene, id, entry) || stageRules(id).bossRoom) return false;
    segment = stageName(id);
    return true;
}

std::string mapsFingerprint() {
    unsigned long long hash = 1469598103934665603ULL;
    for (int i = 0; i < kMapFileCount; ++i) {
        std::string path = File::mapPath(i);
        // Backslashes become slashes so that the path also opens where only a slash separates
        // folders.
        std::replace(path.begin(), path.end(), '\\', '/');
        std::ifstream in(path, std::ios::binary);
        char c;
        while (in.get(c)) {
            // Without the cast a byte of 0x80 or more could be sign-extended where char is signed,
            // and would then flip the upper bits of the hash too.
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ULL;
        }
        hash ^= 0xff; // files end apart from each other
        hash *= 1099511628211ULL;
    }
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", hash);
    return text;
}

// Index 2 gives "03-1a-again-to-1b.keys" in the folder; the padded number sorts the files in order
// of play. at() throws for an index outside the table.
std::string fileName(const std::string& folder, int index) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", index + 1);
    return folder + "/" + number + "-" + legs().at(index).name + ".keys";
}

bool write(const std::string& path, const Leg& leg, const Recording& recording) {
    std::ofstream out(path, std::ios::binary);
    out << "# Keys of one leg of the route, found by duskmarrow-bot and replayed by the\n"
           "# route test. \"F KEYS\": from the keyboard refresh after the leg's frame F on,\n"
           "# hold KEYS (L left, R right, Z jump, X shoot, D down, - none).\n";
    out << "leg " << leg.name << "\n";
    out << "maps " << recording.maps << "\n";
    out << "frames " << recording.frames() << "\n";
    out << "hurts " << recording.hurts << "\n";
    // -1 is no value of Keys, so frame 1 gets a line even when it holds nothing.
    int last = -1;
    for (int f = 0; f < recording.frames(); ++f) {
        const Keys keys = recording.keys[f];
        // Keys 2, 2, 6 for frames 1 to 3 are written as "1 R" and "3 RZ".
        if (keys == last) continue;
        out << f + 1 << " " << keyLetters(keys) << "\n";
        last = keys;
    }
    return static_cast<bool>(out);
}

bool read(const std::string& path, Recording& recording, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // Cleared only once the file is open, so a missing file leaves the caller's recording alone,
    // while a malformed one may leave it partly filled.
    recording = Recording();
    int frames = -1;
    int lineNumber = 0;
    std::vector<std::pair<int, Keys>> changes;
    std::string line;
    auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        // The stream is binary, so the carriage return of a Windows line end is still there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string first, second, extra;
        words >> first >> second;
        if (second.empty() || (words >> extra)) return fail("expected two words");
        if (first == "leg") {
            recording.leg = second;
        } else if (first == "maps") {
            recording.maps = second;
        } else if (first == "frames" || first == "hurts") {
            char* end = nullptr;
            const long value = std::strtol(second.c_str(), &end, 10);
            // The upper limit keeps the cast to int and the later allocation of keys within
            // bounds.
            if (*end != '\0' || value < 0 || value > 10000000) return fail("bad count");
            (first == "frames" ? frames : recording.hurts) = static_cast<int>(value);
        } else {
            char* end = nullptr;
            const long frame = std::strtol(first.c_str(), &end, 10);
            // Whatever is no known header word must be a frame number, so a misspelled header
            // fails here.
            if (*end != '\0' || frame < 1) return fail("bad frame number");
            // Frames must strictly rise: the filling below takes each change to last until the
            // next one.
            if (!changes.empty() && frame <= changes.back().first)
                return fail("frames out of order");
            Keys keys = 0;
            if (second != "-") {
                for (char c : second) {
                    const char* at = std::strchr(kLetters, c);
                    // strchr() also finds the terminating zero, so a zero byte in the file needs
                    // its own test.
                    if (at == nullptr || c == '\0') return fail("bad key letter");
                    keys |= static_cast<Keys>(1 << (at - kLetters));
                }
            }
            changes.push_back({static_cast<int>(frame), keys});
        }
    }
    // Checked after the loop because the frames line may stand anywhere in the file.
    if (frames < 1) return fail("no frame count");
    if (!changes.empty() && changes.back().first > frames) return fail("keys after the last frame");
    recording.keys.assign(frames, 0);
    for (size_t i = 0; i < changes.size(); ++i) {
        // With 5 frames and changes at 1 and 3, the first fills keys[0] and keys[1], the second
        // keys[2] to keys[4]. Frames ahead of the first change keep 0.
        const int to = i + 1 < changes.size() ? changes[i + 1].first : frames + 1;
        for (int f = changes[i].first; f < to; ++f)
            recording.keys[f - 1] = changes[i].second;
    }
    return true;
}

} // namespace route
