// The folder the game keeps what it writes of a player's games:
// $XDG_DATA_HOME/duskmarrow (by default ~/.local/share/duskmarrow), with the
// replays in replays/ and the game to continue in continue.txt. Every file is
// written whole to a temporary file that then replaces the old one.
#pragma once

#include <string>
#include <vector>

class SaveFolder {
  public:
    // The folder itself; empty when neither XDG_DATA_HOME nor HOME says where.
    static std::string root();
    static std::string replays();
    static std::string continueFile();

    // Makes the folder and any folders above it that are missing.
    static bool makeFolders(const std::string& path, std::string& error);
    // Writes the file whole through a temporary beside it; false with the
    // reason when it cannot.
    static bool writeWhole(const std::string& path, const std::string& contents,
                           std::string& error);
    static bool readWhole(const std::string& path, std::string& contents);

    // The replays kept, oldest first (their names begin with the date).
    static std::vector<std::string> replayFiles();
    // Removes the oldest replays until at most `keep` are left.
    static void keepNewest(size_t keep);
};
