// Where the game's files lie on this machine. The game writes its paths the
// old way ("data\\map1a.txt"); these helpers turn them into host paths and
// report a missing file once.
#pragma once

#include <string>

namespace datapath {

// The host path of a game path: backslashes become '/', and a relative path is
// taken from the working directory when "data" lies there, otherwise from the
// folder of the executable (or one of the few folders above it, for a build
// folder), so that a launcher started elsewhere still finds the data.
std::string hostPath(const char* gamePath);

// Writes one line on standard error naming a file that could not be read; a
// path that was already reported is not reported again.
void reportMissing(const std::string& hostPath);

} // namespace datapath
