// The one home of what the game writes for the player: the settings and key
// bindings in the config folder, and the replays and the game to continue in
// the data folder. On the desktop these are $XDG_CONFIG_HOME/duskmarrow (by
// default ~/.config/duskmarrow) and $XDG_DATA_HOME/duskmarrow (by default
// ~/.local/share/duskmarrow); in the browser the same paths under the page's
// home, kept in the browser's storage by the page. On Windows both are
// %APPDATA%\Duskmarrow.
//
// Every file is written whole to a temporary file beside it, flushed to disk,
// then renamed over the old one, so that a crash or a full disk leaves one
// whole file or the other, never half of one.
#pragma once

#include <string>
#include <vector>

class PlayerFiles {
  public:
    // The folders; empty when the environment does not say where they are.
    static std::string configFolder();
    static std::string dataFolder();
    // Why a folder is empty, for the one line that says what will not be kept.
    static std::string configFolderMissing();
    static std::string dataFolderMissing();

    static std::string settingsFile();
    static std::string keysFile(); // the older key bindings file, read once
    static std::string replays();
    static std::string continueFile();

    // Makes the folder and any folders above it that are missing.
    static bool makeFolders(const std::string& path, std::string& error);
    // Writes the file whole through a temporary beside it, making its folder
    // first when it is missing; false with the reason when it cannot.
    static bool writeWhole(const std::string& path, const std::string& contents,
                           std::string& error);
    static bool readWhole(const std::string& path, std::string& contents);
    static bool remove(const std::string& path);

    // The replays kept, oldest first (their names begin with the date).
    static std::vector<std::string> replayFiles();
    // Removes the oldest replays until at most `keep` are left.
    static void keepNewest(size_t keep);
};
