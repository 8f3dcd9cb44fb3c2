// The map reader under arbitrary bytes: one input becomes a map file of one of
// the twelve segment sizes and a list of boxes, in and around the grid, that
// are asked about or broken. Shared by the fuzz target and the corpus replay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Starts the headless platform and the sound catalogue that block breaking
// plays through. Call once per process, from the repository root.
void startMapCheck();

// Builds the map from the input, then checks every cell against the file's
// bytes and every query and break against the cells. Returns an empty string
// when all holds, otherwise what went wrong.
std::string checkMapInput(const uint8_t* data, size_t size);
