// The DirectInput code of every key SDL knows that the old keyboard had.
#include "platform/KeyCodes.h"

#include "platform/Platform.h"

namespace platform {

// Runs of keys that SDL numbers consecutively are computed or looked up; the rest go through the
// switch. Each result fits in a byte, as it must to index the 256 entries readKeyboard fills.
int directInputCode(SDL_Scancode scancode) {
    // Letters follow the rows of the keyboard, as DirectInput numbers them.
    static const unsigned char letters[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25,  0x26, 0x32,  // A-M
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, KEY_X, 0x15, KEY_Z, // N-Z
    };
    // SDL numbers the letters alphabetically without gaps, so the difference is an index from 0 to
    // 25; Z takes the last entry, KEY_Z.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return letters[scancode - SDL_SCANCODE_A];
    }
    // 1-9 then 0: 0x02 to 0x0B.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        // SDL also puts 0 after 9, so one subtraction serves all ten: 5 gives 0x02 + 4 = 0x06, and
        // 0 gives 0x02 + 9 = 0x0B.
        return 0x02 + (scancode - SDL_SCANCODE_1);
    }
    // The run stops at F10 (0x3B + 9 = 0x44). Carried on, it would give F11 the code 0x45, which
    // belongs to Num Lock; F11 and later keys are in the switch.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
        return 0x3B + (scancode - SDL_SCANCODE_F1);
    }
    switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
        return KEY_ESCAPE;
    case SDL_SCANCODE_MINUS:
        return 0x0C;
    case SDL_SCANCODE_EQUALS:
        return 0x0D;
    case SDL_SCANCODE_BACKSPACE:
        return 0x0E;
    case SDL_SCANCODE_TAB:
        return 0x0F;
    case SDL_SCANCODE_LEFTBRACKET:
        return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET:
        return 0x1B;
    case SDL_SCANCODE_RETURN:
        return KEY_RETURN;
    case SDL_SCANCODE_LCTRL:
        return 0x1D;
    case SDL_SCANCODE_SEMICOLON:
        return 0x27;
    case SDL_SCANCODE_APOSTROPHE:
        return 0x28;
    case SDL_SCANCODE_GRAVE:
        return 0x29;
    case SDL_SCANCODE_LSHIFT:
        return 0x2A;
    case SDL_SCANCODE_BACKSLASH:
        return 0x2B;
    case SDL_SCANCODE_COMMA:
        return 0x33;
    case SDL_SCANCODE_PERIOD:
        return 0x34;
    case SDL_SCANCODE_SLASH:
        return 0x35;
    case SDL_SCANCODE_RSHIFT:
        return 0x36;
    case SDL_SCANCODE_KP_MULTIPLY:
        return 0x37;
    case SDL_SCANCODE_LALT:
        return 0x38;
    case SDL_SCANCODE_SPACE:
        return KEY_SPACE;
    case SDL_SCANCODE_CAPSLOCK:
        return 0x3A;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return 0x45;
    case SDL_SCANCODE_SCROLLLOCK:
        return 0x46;
    // The keypad codes go by rows from the top, 7 8 9 then 4 5 6 then 1 2 3, with minus and plus
    // in between. SDL counts 1 to 9 then 0, so no single offset would do.
    case SDL_SCANCODE_KP_7:
        return 0x47;
    case SDL_SCANCODE_KP_8:
        return 0x48;
    case SDL_SCANCODE_KP_9:
        return 0x49;
    case SDL_SCANCODE_KP_MINUS:
        return 0x4A;
    case SDL_SCANCODE_KP_4:
        return 0x4B;
    case SDL_SCANCODE_KP_5:
        return 0x4C;
    case SDL_SCANCODE_KP_6:
        return 0x4D;
    case SDL_SCANCODE_KP_PLUS:
        return 0x4E;
    case SDL_SCANCODE_KP_1:
        return 0x4F;
    case SDL_SCANCODE_KP_2:
        return 0x50;
    case SDL_SCANCODE_KP_3:
        return 0x51;
    case SDL_SCANCODE_KP_0:
        return 0x52;
    case SDL_SCANCODE_KP_PERIOD:
        return 0x53;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return 0x56;
    // KeyBindings::readKey refuses F11 as a binding, yet the key still has its code here.
    case SDL_SCANCODE_F11:
        return 0x57;
    case SDL_SCANCODE_F12:
        return 0x58;
    case SDL_SCANCODE_F13:
        return 0x64;
    case SDL_SCANCODE_F14:
        return 0x65;
    case SDL_SCANCODE_F15:
        return 0x66;
    case SDL_SCANCODE_KP_EQUALS:
        return 0x8D;
    // Many codes from here on are an earlier key's code plus 0x80: Enter 0x1C and keypad Enter
    // 0x9C, left Ctrl 0x1D and right Ctrl 0x9D, keypad 7 0x47 and Home 0xC7. The pairs must stay
    // distinct for the game to tell such keys apart.
    case SDL_SCANCODE_KP_ENTER:
        return 0x9C;
    case SDL_SCANCODE_RCTRL:
        return 0x9D;
    case SDL_SCANCODE_KP_DIVIDE:
        return 0xB5;
    case SDL_SCANCODE_PRINTSCREEN:
        return 0xB7;
    case SDL_SCANCODE_RALT:
        return 0xB8;
    case SDL_SCANCODE_PAUSE:
        return 0xC5;
    case SDL_SCANCODE_HOME:
        return 0xC7;
    case SDL_SCANCODE_UP:
        return KEY_UP;
    case SDL_SCANCODE_PAGEUP:
        return 0xC9;
    case SDL_SCANCODE_LEFT:
        return KEY_LEFT;
    case SDL_SCANCODE_RIGHT:
        return KEY_RIGHT;
    case SDL_SCANCODE_END:
        return 0xCF;
    case SDL_SCANCODE_DOWN:
        return KEY_DOWN;
    case SDL_SCANCODE_PAGEDOWN:
        return 0xD1;
    case SDL_SCANCODE_INSERT:
        return 0xD2;
    case SDL_SCANCODE_DELETE:
        return 0xD3;
    case SDL_SCANCODE_LGUI:
        return 0xDB;
    case SDL_SCANCODE_RGUI:
        return 0xDC;
    case SDL_SCANCODE_APPLICATION:
        return 0xDD;
    // A key without a code can still be bound to an action: gameCode then returns the code of the
    // action's default key, and this 0 is met only while the key is unbound.
    default:
        return 0;
    }
}

} // namespace platform
