#include "player/Player.h"

#include "app/Main.h"
#include "app/Obj.h"
#include "assets/Graphic.h"
#include "assets/Input.h"
#include "assets/Sound.h"
#include "platform/Platform.h"
#include "player/PlayerShot.h"
#include "stages/Stage.h"
#include "world/Enemy.h"
#include "world/Geometry.h"
#include "world/Map.h"

namespace {

// The jump timer's value while standing: a new jump may start.
constexpr int kOnGround = 13;
// Frames of protection after a hurt; above kControlLost the keys do nothing.
constexpr int kProtection = 180;
constexpr int kControlLost = 150;

} // namespace

Player::Player(double x, double y, bool facingRight) : x(x), y(y), facingRight(facingRight) {
    obj.currentPlayer = this;
}

void Player::update() {
    const Input& input = *obj.services.input;
    const Sound& sound = *obj.services.sound;
    Map& map = *obj.currentMap;
    bool flags[kTileCodes];
    const bool inControl = invincible <= kControlLost;

    // Mire halves every speed, acceleration and impulse.
    const double a = slowed ? 2 : 1;

    // Friction comes before acceleration, so a held direction gains a net half
    // step per frame and the top speed holds at 4.
    if (vx < -0.5 / a) {
        vx += 0.5 / a;
    } else if (vx > 0.5 / a) {
        vx -= 0.5 / a;
    } else {
        vx = 0;
    }

    const bool left = input.held(KEY_LEFT);
    const bool right = input.held(KEY_RIGHT);
    if (left && !right && inControl) {
        facingRight = false;
        // A speed already beyond the top speed (a knock-back) is left alone.
        if (vx > -3 / a) {
            vx -= 1 / a;
        } else if (vx > -4 / a) {
            vx = -4 / a;
        }
    }
    if (right && !left && inControl) {
        facingRight = true;
        if (vx < 3 / a) {
            vx += 1 / a;
        } else if (vx < 4 / a) {
            vx = 4 / a;
        }
    }

    // Horizontal move, pushed out of walls to the tile boundary behind.
    x += vx;
    map.queryTiles(flags, x, y, kSize, kSize);
    if (anySolid(flags)) {
        if (vx < 0) x = 32 * static_cast<int>(x / 32 + 1);
        if (vx > 0) x = 32 * static_cast<int>(x / 32);
        vx = 0;
    }

    // Gravity, with the fall speed capped at 8 (a faster fall drops to the cap).
    if (vy < 8 / a - 0.7 / a) {
        vy += 0.7 / a;
    } else {
        vy = 8 / a;
    }

    // A jump starts on a fresh press while standing and is driven for 12 frames
    // while Z stays held; letting go ends the drive for good.
    if (input.held(KEY_Z) && inControl) {
        if (jumpTimer == kOnGround && input.justPressed(KEY_Z)) {
            vy = -8 / a;
            jumpTimer = 12;
            playSound(sound.playerJump, PLAY_ONCE, 1);
        }
        if (jumpTimer > 0 && jumpTimer < kOnGround) {
            vy = -8 / a;
            jumpTimer -= 1;
        }
    } else {
        jumpTimer = 0;
    }

    // Vertical move: a ceiling stops the drive, a floor lands the player.
    y += vy;
    map.queryTiles(flags, x, y, kSize, kSize);
    if (anySolid(flags)) {
        if (vy < 0) {
            y = 32 * static_cast<int>(y / 32 + 1);
            jumpTimer = 0;
        }
        if (vy > 0) {
            y = 32 * static_cast<int>(y / 32);
            // Standing still lands every frame; only a real landing sounds.
            if (prevJumpTimer < kOnGround) playSound(sound.playerLand, PLAY_ONCE, 1);
            jumpTimer = kOnGround;
        }
        vy = 0;
    }
    prevJumpTimer = jumpTimer;

    // Contact with every enemy box (no early exit), through the narrower hurt box.
    bool touched = false;
    for (const Enemy* e : obj.enemyRegistry) {
        if (e->x + e->w > hurtLeft() && hurtRight() > e->x && e->y + e->h > hurtTop() &&
            hurtBottom() > e->y) {
            touched = true;
        }
    }

    map.queryTiles(flags, x, y, kSize, kSize);

    // One hurt per frame, however many things touch; knocked back against the
    // facing, whichever side the harm came from.
    Main& game = *obj.services.main;
    if (invincible == 0 && (flags[TILE_SPIKES] || touched)) {
        game.life -= 1;
        vx = facingRight ? -8 / a : 8 / a;
        vy = -8 / a;
        invincible = kProtection;
        playSound(sound.playerDamaged, PLAY_ONCE, 1);
    }
    if (invincible > 0) invincible -= 1;

    slowed = flags[TILE_MIRE];

    // Doors: the highest code touched wins. Works while protected, too.
    Stage& stage = *obj.currentStage;
    if (input.justPressed(KEY_DOWN)) {
        if (flags[TILE_DOOR5]) stage.exitCode = 5;
        if (flags[TILE_DOOR6]) stage.exitCode = 6;
        if (flags[TILE_SEALED_DOOR]) stage.exitCode = 7;
    }

    if (shotCooldown != 0) {
        shotCooldown -= 1;
    } else if (input.justPressed(KEY_X) && invincible <= kControlLost) {
        new PlayerShot(x + kShotOffset, y + kShotOffset, facingRight);
        shotCooldown = 8;
        playSound(sound.playerShoot, PLAY_ONCE, 1);
    }

    // The view keeps the player's box in the middle of the screen.
    stage.viewX = x - 304;
    stage.viewY = y - 224;
}

void Player::draw() {
    int k;
    if (shotCooldown >= 5) {
        k = facingRight ? 8 : 10;
    } else if (shotCooldown >= 1) {
        k = facingRight ? 9 : 11;
    } else if (jumpTimer == 0) {
        k = facingRight ? 12 : 13;
    } else if (vx == 0) {
        k = facingRight ? 3 : 7;
    } else {
        k = (facingRight ? 0 : 4) + (drawCount / 12) % 4;
    }
    // Blinks while protected: drawn only on even counts.
    const bool shown = invincible % 2 == 0;
    const int picture = obj.services.graphic->charaBlack[k];
    // The platform hears where the wanderer is (a ghost raced against is
    // drawn from it, under the wanderer); nothing comes back.
    noteWanderer(wholeCoordinate(x), wholeCoordinate(y), screenX(x), screenY(y),
                 facingRight ? 1 : 0, shown ? picture : -1);
    if (shown) drawImage(screenX(x), screenY(y), picture, 1);
    drawCount += 1;
}
