// The replay reader under arbitrary bytes. Shared by the fuzz target and the
// corpus replay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads the input as a replay file. One that reads must hold no more key
// refreshes than a day of frames and, written out again, must read back to the
// same replay and write the same bytes once more; one that does not read must
// be refused with one line of reason. Returns an empty string when all holds,
// otherwise what went wrong.
std::string checkReplayInput(const uint8_t* data, size_t size);
