/*
 * Turns controller events and the pads' current state into entries of the game's key array.
 * handle() keeps the list of open pads and latches the key of each button press; addHeldKeys()
 * merges those latched presses with the buttons and sticks as they stand, all pads together. The
 * latch lets a press count even when the button is up again before the next call. After the menu
 * closes, swallowHeld() masks the buttons that are still down.
 */
#include "platform/sdl/Gamepads.h"

#include <algorithm>
#include <iterator>

#include "platform/Platform.h"
#include "platform/State.h"
#include "platform/sdl/MenuHost.h"
#include "platform/sdl/SdlState.h"

namespace {

// A third of the stick's travel is taken as the stick at rest.
constexpr int kDeadZone = 10000;

// The game's key of each action, in the order of Settings::Action.
constexpr int kActionKeys[Settings::kActions] = {KEY_LEFT, KEY_RIGHT, KEY_Z, KEY_X, KEY_DOWN};

} // namespace

bool Gamepads::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which);
        // SDL gives the same pointer for a pad that is already open, so the search keeps it from
        // being listed twice.
        if (pad != nullptr && std::find(pads_.begin(), pads_.end(), pad) == pads_.end())
            pads_.push_back(pad);
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        // A pad pulled out mid-jump lets go of its keys with it.
        for (auto it = pads_.begin(); it != pads_.end(); ++it) {
            // For a removal, which is the pad's instance id; for an addition it is a device index,
            // so the two must not be mixed.
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == event.cdevice.which) {
                SDL_GameControllerClose(*it);
                pads_.erase(it);
                break;
            }
        }
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
        if (platform::menuTakesButton(event.cbutton.button)) return true;
        latch(event.cbutton.button);
        return true;
    default:
        return false;
    }
}

// Gives 0 for a button without a key, which the callers skip. If two actions shared a button, the
// earlier one would win.
int Gamepads::keyOfButton(int button) const {
    for (int a = 0; a < Settings::kActions; ++a) {
        if (buttons_[a] == button) return kActionKeys[a];
    }
    // Start and B keep their old use while no action has them.
    if (button == SDL_CONTROLLER_BUTTON_START) return KEY_Z;
    if (button == SDL_CONTROLLER_BUTTON_B) return KEY_X;
    return 0;
}

void Gamepads::setButtons(const SDL_GameControllerButton (&buttons)[Settings::kActions]) {
    std::copy(std::begin(buttons), std::end(buttons), std::begin(buttons_));
}

void Gamepads::dropLatched() {
    std::fill(std::begin(latched_), std::end(latched_), false);
}

void Gamepads::swallowHeld() {
    dropLatched();
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        swallowed_[button] = false;
        for (SDL_GameController* pad : pads_) {
            if (SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(button)))
                swallowed_[button] = true;
        }
    }
}

void Gamepads::latch(int button) {
    const int key = keyOfButton(button);
    if (key != 0) latched_[key] = true;
}

// Needs room for 256 entries. It sets keys and never clears them, so what the keyboard has put
// there stays.
void Gamepads::addHeldKeys(unsigned char* keys) {
    for (int code = 0; code < 256; ++code) {
        if (latched_[code]) keys[code] = 1;
    }
    std::fill(std::begin(latched_), std::end(latched_), false);
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        bool held = false;
        for (SDL_GameController* pad : pads_)
            held = held ||
                   SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(button));
        // A button held since the menu closed counts once it is let go.
        if (swallowed_[button]) {
            // The mark lasts while any pad holds the button; the call that first finds it up
            // removes the mark.
            swallowed_[button] = held;
            continue;
        }
        const int key = keyOfButton(button);
        if (key != 0 && held) keys[key] = 1;
    }
    for (SDL_GameController* pad : pads_) {
        const int x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        const int y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
        // SDL's axes run from -32768 to 32767 and y grows downwards: x = 9000 is at rest, x =
        // 12000 is Right, and pushing up gives no key.
        if (x < -kDeadZone) keys[KEY_LEFT] = 1;
        if (x > kDeadZone) keys[KEY_RIGHT] = 1;
        if (y > kDeadZone) keys[KEY_DOWN] = 1;
    }
}

void Gamepads::closeAll() {
    for (SDL_GameController* pad : pads_)
        SDL_GameControllerClose(pad);
    pads_.clear();
    std::fill(std::begin(latched_), std::end(latched_), false);
}
