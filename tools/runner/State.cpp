/*
 * Writes a snapshot of the running game as one line of JSON, reading the global obj and changing
 * nothing in it. stateJson appends the parts in a fixed order, with helpers for class names,
 * numbers and booleans, so equal states give equal text and can be compared as files. Parts that
 * may be absent, such as the stage, the player or the sounds, are tested first and written as
 * null, zero or an empty list. It can therefore be called before the game exists as well as during
 * a frame.
 */
#include "State.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "app/Main.h"
#include "app/Obj.h"
#include "assets/Sound.h"
#include "platform/Platform.h"
#include "player/Player.h"
#include "stages/Stage.h"
#include "world/All.h"
#include "world/Enemy.h"

namespace {

std::string className(const std::type_info& type) {
    int status = 0;
    // With no buffer passed in, __cxa_demangle allocates the result with malloc, hence the free
    // below, which also accepts null. "5Stage" becomes "Stage"; if the call fails, the raw name is
    // used.
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable != nullptr ? readable : type.name();
    std::free(readable);
    return name;
}

// Full double precision; JSON has no infinities or NaN, so those become null.
std::string number(double value) {
    if (!std::isfinite(value)) return "null";
    char text[40];
    // Seventeen significant digits are enough to tell any two doubles apart, so even the smallest
    // drift between two runs shows in the text. The price is that 0.1 is written as
    // 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string boolean(bool value) {
    return value ? "true" : "false";
}

// The player is live while it is in the object registry; the pointer itself
// outlives the stage that made it.
const Player* livePlayer() {
    if (obj.currentPlayer == nullptr) return nullptr;
    for (All* object : obj.objectRegistry) {
        // Looks through the registry and compares addresses, so a currentPlayer left over from an
        // earlier stage is never dereferenced. Objects that are not players give null and are
        // passed over.
        const Player* player = dynamic_cast<const Player*>(object);
        if (player != nullptr && player == obj.currentPlayer) return player;
    }
    return nullptr;
}

} // namespace

std::string stateJson(int frame) {
    std::string json = "{\"frame\":" + std::to_string(frame);
    const Main* game = obj.services.main;
    // Before the game is created there is no Main, and its three numbers are written as 0.
    json += ",\"scene\":" + std::to_string(game != nullptr ? game->scene : 0);
    json += ",\"lives\":" + std::to_string(game != nullptr ? game->lives : 0);
    json += ",\"life\":" + std::to_string(game != nullptr ? game->life : 0);

    // ~Stage clears currentStage, so a stage that is set is running.
    const Stage* stage = obj.currentStage;
    if (stage != nullptr) {
        // typeid is given the object and not the pointer, so a polymorphic stage is named by its
        // own class.
        json += ",\"stage\":{\"class\":\"" + className(typeid(*stage)) + "\"";
        json += ",\"viewX\":" + number(stage->viewX);
        json += ",\"viewY\":" + number(stage->viewY);
        json += ",\"exitCode\":" + std::to_string(stage->exitCode);
        json += ",\"frame\":" + std::to_string(stage->frame) + "}";
    } else {
        json += ",\"stage\":null";
    }

    const Player* player = livePlayer();
    if (player != nullptr) {
        json += ",\"player\":{\"x\":" + number(player->x);
        json += ",\"y\":" + number(player->y);
        json += ",\"vx\":" + number(player->vx);
        json += ",\"vy\":" + number(player->vy);
        json += ",\"facingRight\":" + boolean(player->facingRight);
        json += ",\"jumpTimer\":" + std::to_string(player->jumpTimer);
        json += ",\"invincible\":" + std::to_string(player->invincible);
        json += ",\"shotCooldown\":" + std::to_string(player->shotCooldown);
        json += ",\"slowed\":" + boolean(player->slowed) + "}";
    } else {
        json += ",\"player\":null";
    }

    json += ",\"objects\":" + std::to_string(obj.objectRegistry.size());
    json += ",\"enemies\":" + std::to_string(obj.enemyRegistry.size());
    json += ",\"shots\":" + std::to_string(obj.shotRegistry.size());

    json += ",\"enemyList\":[";
    bool first = true;
    // Enemies come in registry order, so a change in that order alone also changes the text.
    for (const Enemy* enemy : obj.enemyRegistry) {
        if (!first) json += ",";
        first = false;
        json += "{\"class\":\"" + className(typeid(*enemy)) + "\"";
        json += ",\"x\":" + number(enemy->x) + ",\"y\":" + number(enemy->y);
        json += ",\"w\":" + number(enemy->w) + ",\"h\":" + number(enemy->h) + "}";
    }
    json += "]";

    json += ",\"playing\":[";
    const Sound* sound = obj.services.sound;
    if (sound != nullptr) {
        const struct {
            const char* name;
            int handle;
        } sounds[] = {
            {"ok", sound->ok},
            {"explode", sound->explode},
            {"playerJump", sound->playerJump},
            {"playerLand", sound->playerLand},
            {"playerShoot", sound->playerShoot},
            {"playerDamaged", sound->playerDamaged},
            {"playerDied", sound->playerDied},
            {"bgmMenu", sound->bgmMenu},
            {"bgmActionRock", sound->bgmActionRock},
            {"bgmActionCalm", sound->bgmActionCalm},
            {"bgmBossRock", sound->bgmBossRock},
        };
        // The flag is used again for the new list; left as the enemy loop set it, it could put a
        // comma before the first sound.
        first = true;
        for (const auto& entry : sounds) {
            // Any answer other than 0 counts as playing.
            if (isSoundPlaying(entry.handle) == 0) continue;
            if (!first) json += ",";
            first = false;
            json += "\"" + std::string(entry.name) + "\"";
        }
    }
    // Closes the list outside the test for sound, so the JSON is complete without a sound
    // catalogue too.
    json += "]}\n";
    return json;
}
