// Where the game's files lie on this machine. The game writes its paths the
// old way ("data\\map1a.txt"); these helpers turn them into host paths and
// report a missing file once.
#pragma once

#include <string>
#include <vector>

namespace datapath {

// The data folders looked at, in order: "data" in the working directory, then
// beside the executable and in the few folders above it (a build folder in the
// source tree), then the installed share folder (beside an installed
// executable's bin/, and the one it was built for), then <dir>/duskmarrow/data
// for each folder of XDG_DATA_DIRS (by default /usr/local/share and /usr/share).
// Each ends with "data/".
std::vector<std::string> candidateFolders(const std::string& executableFolder,
                                          const char* xdgDataDirs);

// True when the folder holds the game's data: at least two of the title
// picture, the first map and the wanderer's picture (so that one damaged or
// missing file still leaves the folder recognised, while an empty or unrelated
// folder called "data" never counts).
bool holdsGameData(const std::string& folder);

// The first candidate that holds the game's data, or "" when none does.
std::string findDataFolder(const std::vector<std::string>& candidates);

// Finds the data for the windowed game. When no folder holds it, says so on
// standard error and in a message box, naming every folder tried, and ends the
// program with status 1.
void requireGameData();

// From now on hostPath takes the working directory's "data" whatever it holds,
// and otherwise searches as above. Set by the headless back end, for tools and
// tests that lay out their own data.
void takeWorkingDirectoryData();

// The host path of a game path: backslashes become '/', and a relative path is
// taken from the folder that holds the data (see takeWorkingDirectoryData).
std::string hostPath(const char* gamePath);

// Writes one line on standard error naming a file that could not be read; a
// path that was already reported is not reported again.
void reportMissing(const std::string& hostPath);

} // namespace datapath
