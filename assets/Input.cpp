/*
 * Keeps two key snapshots, so that a new press can be told from a held key.
 */
#include "assets/Input.h"

#include <cstring>

#include "app/Obj.h"
#include "platform/Platform.h"

Input::Input() {
    obj.services.input = this;
}

void Input::refresh() {
    quitRequested = processMessages();
    // Copied first, because readKeyboard overwrites the state that justPressed compares with.
    std::memcpy(prevKeys, keys, sizeof keys);
    readKeyboard(keys);
}

Input::~Input() {
    if (obj.services.input == this) obj.services.input = nullptr;
}
