// The settings reader under arbitrary bytes: whatever the file holds, every
// setting comes out in its range, no two actions share a key or a button, no
// kept key or button is bound, and what the game would write back reads as
// the same settings with no problem. Shared by the fuzz target and the corpus
// replay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// An empty string when all holds, otherwise what went wrong.
std::string checkSettingsInput(const uint8_t* data, size_t size);
