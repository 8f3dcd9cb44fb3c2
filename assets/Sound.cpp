/*
 * Loads every sound once and sets volume or loop point right after the load concerned, since those
 * calls need the handle it returned.
 */
#include "assets/Sound.h"

#include "app/Obj.h"
#include "platform/Platform.h"

namespace {

int load(const char* path) {
    return loadSound(path, 3, -1);
}

// The calm stage tune and the boss tune repeat their body, not their intro.
constexpr int kTuneLoopStartMs = 21333;

} // namespace

Sound::Sound() {
    obj.services.sound = this;

    ok = load("data\\OK.mp3");
    explode = load("data\\explode.wav");
    setSoundVolume(64, explode);
    playerJump = load("data\\playerJump.wav");
    playerLand = load("data\\playerLand.wav");
    setSoundVolume(127, playerLand);
    playerShoot = load("data\\playerShoot.wav");
    setSoundVolume(64, playerShoot);
    playerDamaged = load("data\\playerDamaged.wav");
    playerDied = load("data\\playerDied.wav");
    setSoundVolume(127, playerDied);
    bgmMenu = load("data\\BGM(menu-aggressive).ogg");
    bgmActionRock = load("data\\BGM(action_stage-rock).ogg");
    bgmActionCalm = load("data\\BGM(action_stage-calm).ogg");
    // The first 21.333 seconds are heard once; later rounds start after them.
    setSoundLoopStart(kTuneLoopStartMs, bgmActionCalm);
    bgmBossRock = load("data\\BGM(boss_stage-rock).ogg");
    setSoundLoopStart(kTuneLoopStartMs, bgmBossRock);
}

Sound::~Sound() {
    // Clears the entry only while it still points here, so a Sound registered later stays in the
    // table.
    if (obj.services.sound == this) obj.services.sound = nullptr;
}
