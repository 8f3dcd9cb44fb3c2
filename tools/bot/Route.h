// The route through the game, from the title to the ending picture, as legs:
// one run of a segment from its entry to the door it leaves by (or to its
// boss's last hit). Forward, back through every back door, forward again, and
// through the four boss rooms. Also the route files: the keys of one leg, frame
// by frame, as the bot found them and the route test replays them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace route {

// The seed of the random numbers on the route.
constexpr std::uint32_t kSeed = 1;
// The title's frame after which Z is pressed to start the game.
constexpr int kTitlePressFrame = 5;

// The five keys of the game as bits of one byte.
enum : std::uint8_t {
    LEFT = 1,
    RIGHT = 2,
    JUMP = 4,  // Z
    SHOOT = 8, // X
    DOWN = 16,
};
using Keys = std::uint8_t;

// Holds exactly these keys in the headless keyboard (the others are released).
void holdKeys(Keys keys);
// "LRZXD" letters of the keys held, "-" for none.
std::string keyLetters(Keys keys);

struct Leg {
    std::string name; // "1b-back-to-1a"
    int scene;        // the scene code the leg starts with
    bool boss;        // a boss room: the leg ends with the boss's last hit
    int door;         // the door code to leave by (boss rooms: the boss's 5)
    int nextScene;    // the scene code that follows
};

// The twenty legs, in the order of play.
const std::vector<Leg>& legs();

// The segment ("1a") and the entry of a scene code, as the level checker
// names them; false for the title, the boss rooms and the ending.
bool runningSegment(int scene, std::string& segment, int& entry);

// The keys of one leg. keys[f - 1] is held from the keyboard refresh after the
// leg's f-th frame on; the leg ends after frames() frames, in a frame that
// leaves by the leg's door (or destroys the boss).
struct Recording {
    std::string leg;
    std::string maps; // the fingerprint of the map files it was recorded on
    int hurts = 0;    // hurts the player took on the way (life was kept)
    std::vector<Keys> keys;
    int frames() const { return static_cast<int>(keys.size()); }
};

// A fingerprint of the twelve map files in data/.
std::string mapsFingerprint();

// The file of leg number `index` (0-based) in `folder`: "folder/03-1a-back-to-1b.keys".
std::string fileName(const std::string& folder, int index);
bool write(const std::string& path, const Leg& leg, const Recording& recording);
// False with a reason in `error` when the file is missing or malformed.
bool read(const std::string& path, Recording& recording, std::string& error);

} // namespace route
