// The state of the running game as one JSON object, for scripts and tests.
#pragma once

#include <string>

// Frame count, scene, lives and life; the running stage and player (or null);
// the sizes of the three registries; every entry of the enemy registry; and
// the catalogue names of the sounds now playing.
std::string stateJson(int frame);
