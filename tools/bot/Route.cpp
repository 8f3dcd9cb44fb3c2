#include "tools/bot/Route.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/Main.h"
#include "assets/Input.h"
#include "platform/Headless.h"

namespace route {

void holdKeys(Keys keys) {
    headless::setKey(KEY_LEFT, (keys & LEFT) != 0);
    headless::setKey(KEY_RIGHT, (keys & RIGHT) != 0);
    headless::setKey(KEY_Z, (keys & JUMP) != 0);
    headless::setKey(KEY_X, (keys & SHOOT) != 0);
    headless::setKey(KEY_DOWN, (keys & DOWN) != 0);
}

namespace {
const char kLetters[] = "LRZXD";
} // namespace

std::string keyLetters(Keys keys) {
    std::string text;
    for (int bit = 0; bit < 5; ++bit) {
        if ((keys & (1 << bit)) != 0) text += kLetters[bit];
    }
    return text.empty() ? "-" : text;
}

const std::vector<Leg>& legs() {
    // clang-format off
    static const std::vector<Leg> all = {
        {"1a-to-1b",      SCENE_STAGE1A,      false, 5, SCENE_STAGE1B,      512,  896,  true},
        {"1b-back-to-1a", SCENE_STAGE1B,      false, 5, SCENE_STAGE1A_BACK, 416,  704,  true},
        {"1a-again-to-1b", SCENE_STAGE1A_BACK, false, 5, SCENE_STAGE1B,     2432, 768,  false},
        {"1b-to-1c",      SCENE_STAGE1B,      false, 6, SCENE_STAGE1C,      416,  704,  true},
        {"1c-boss",       SCENE_STAGE1C,      true,  5, SCENE_STAGE2A,      64,   576,  true},
        {"2a-to-2b",      SCENE_STAGE2A,      false, 6, SCENE_STAGE2B,      352,  608,  true},
        {"2b-back-to-2a", SCENE_STAGE2B,      false, 5, SCENE_STAGE2A_BACK, 352,  416,  true},
        {"2a-again-to-2b", SCENE_STAGE2A_BACK, false, 6, SCENE_STAGE2B,     2816, 576,  true},
        {"2b-to-2c",      SCENE_STAGE2B,      false, 6, SCENE_STAGE2C,      352,  416,  true},
        {"2c-boss",       SCENE_STAGE2C,      true,  5, SCENE_STAGE3A,      128,  352,  true},
        {"3a-to-3b",      SCENE_STAGE3A,      false, 5, SCENE_STAGE3B,      416,  448,  true},
        {"3b-back-to-3a", SCENE_STAGE3B,      false, 5, SCENE_STAGE3A_BACK, 672,  384,  true},
        {"3a-again-to-3b", SCENE_STAGE3A_BACK, false, 5, SCENE_STAGE3B,     1216, 1184, true},
        {"3b-to-3c",      SCENE_STAGE3B,      false, 6, SCENE_STAGE3C,      672,  384,  true},
        {"3c-back-to-3b", SCENE_STAGE3C,      false, 5, SCENE_STAGE3B_BACK, 416,  448,  true},
        {"3b-again-to-3c", SCENE_STAGE3B_BACK, false, 6, SCENE_STAGE3C,     3360, 448,  false},
        {"3c-to-3d",      SCENE_STAGE3C,      false, 6, SCENE_STAGE3D,      416,  448,  true},
        {"3d-boss",       SCENE_STAGE3D,      true,  5, SCENE_STAGE4A,      64,   576,  true},
        {"4a-to-4b",      SCENE_STAGE4A,      false, 5, SCENE_STAGE4B,      512,  384,  true},
        {"4b-boss",       SCENE_STAGE4B,      true,  5, SCENE_ENDING,       64,   576,  true},
    };
    // clang-format on
    return all;
}

std::string mapsFingerprint() {
    static const char* const kNames[] = {"1a", "1b", "1c", "2a", "2b", "2c",
                                         "3a", "3b", "3c", "3d", "4a", "4b"};
    unsigned long long hash = 1469598103934665603ULL;
    for (const char* name : kNames) {
        std::ifstream in(std::string("data/map") + name + ".txt", std::ios::binary);
        char c;
        while (in.get(c)) {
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
    int last = -1;
    for (int f = 0; f < recording.frames(); ++f) {
        const Keys keys = recording.keys[f];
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
            if (*end != '\0' || value < 0 || value > 10000000) return fail("bad count");
            (first == "frames" ? frames : recording.hurts) = static_cast<int>(value);
        } else {
            char* end = nullptr;
            const long frame = std::strtol(first.c_str(), &end, 10);
            if (*end != '\0' || frame < 1) return fail("bad frame number");
            if (!changes.empty() && frame <= changes.back().first)
                return fail("frames out of order");
            Keys keys = 0;
            if (second != "-") {
                for (char c : second) {
                    const char* at = std::strchr(kLetters, c);
                    if (at == nullptr || c == '\0') return fail("bad key letter");
                    keys |= static_cast<Keys>(1 << (at - kLetters));
                }
            }
            changes.push_back({static_cast<int>(frame), keys});
        }
    }
    if (frames < 1) return fail("no frame count");
    if (!changes.empty() && changes.back().first > frames) return fail("keys after the last frame");
    recording.keys.assign(frames, 0);
    for (size_t i = 0; i < changes.size(); ++i) {
        const int to = i + 1 < changes.size() ? changes[i + 1].first : frames + 1;
        for (int f = changes[i].first; f < to; ++f)
            recording.keys[f - 1] = changes[i].second;
    }
    return true;
}

} // namespace route
