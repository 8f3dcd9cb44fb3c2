// The headless runner's script reader under arbitrary bytes. Shared by the fuzz
// target and the corpus replay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Parses the input as a script. A script that parses must hold only events the
// runner can carry out and must read back the same when written out again; a
// script that does not parse must be refused with a line number that exists.
// Returns an empty string when all holds, otherwise what went wrong.
std::string checkScriptInput(const uint8_t* data, size_t size);
