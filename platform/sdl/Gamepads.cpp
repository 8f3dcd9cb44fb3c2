#include "platform/sdl/Gamepads.h"

#include <algorithm>
#include <iterator>

#include "platform/State.h"
#include "platform/sdl/SdlState.h"

namespace {

constexpr int kLeft = 0xCB, kRight = 0xCD, kDown = 0xD0, kZ = 0x2C, kX = 0x2D;
// A third of the stick's travel is taken as the stick at rest.
constexpr int kDeadZone = 10000;

// The game's key for a button, 0 for none.
int keyOfButton(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return kRight;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return kDown;
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_START:
        return kZ;
    case SDL_CONTROLLER_BUTTON_X:
    case SDL_CONTROLLER_BUTTON_B:
        return kX;
    default:
        return 0;
    }
}

} // namespace

bool Gamepads::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which);
        if (pad != nullptr && std::find(pads_.begin(), pads_.end(), pad) == pads_.end())
            pads_.push_back(pad);
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        // A pad pulled out mid-jump lets go of its keys with it.
        for (auto it = pads_.begin(); it != pads_.end(); ++it) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == event.cdevice.which) {
                SDL_GameControllerClose(*it);
                pads_.erase(it);
                break;
            }
        }
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) {
            platform::setPausedByPlayer(!platform::state().paused);
        } else {
            latch(event.cbutton.button);
        }
        return true;
    default:
        return false;
    }
}

void Gamepads::latch(int button) {
    const int key = keyOfButton(button);
    if (key != 0) latched_[key] = true;
}

void Gamepads::addHeldKeys(unsigned char* keys) {
    for (int code = 0; code < 256; ++code) {
        if (latched_[code]) keys[code] = 1;
    }
    std::fill(std::begin(latched_), std::end(latched_), false);
    for (SDL_GameController* pad : pads_) {
        for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
            const int key = keyOfButton(button);
            if (key != 0 &&
                SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(button)))
                keys[key] = 1;
        }
        const int x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        const int y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
        if (x < -kDeadZone) keys[kLeft] = 1;
        if (x > kDeadZone) keys[kRight] = 1;
        if (y > kDeadZone) keys[kDown] = 1;
    }
}

void Gamepads::closeAll() {
    for (SDL_GameController* pad : pads_)
        SDL_GameControllerClose(pad);
    pads_.clear();
    std::fill(std::begin(latched_), std::end(latched_), false);
}
