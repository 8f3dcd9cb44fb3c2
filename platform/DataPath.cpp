/*
 * Turns the game's own paths into host paths by finding one data folder and putting its parent in
 * front of each relative path. The candidates are listed in order, the first holding enough marker
 * files wins, and the outcome is kept in the shared platform state, so the disk is searched once.
 * A separate switch lets a plain "data" folder in the working directory win without the marker
 * test. The startup check and the path conversion use the same stored search, so the error text
 * lists exactly the folders that were tried.
 */
#include "platform/DataPath.h"

#include "platform/State.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#ifndef DUSKMARROW_INSTALLED_DATA
// Written without a final '/', because candidateFolders adds one.
#define DUSKMARROW_INSTALLED_DATA "/usr/local/share/duskmarrow/data"
#endif

namespace datapath {

namespace {

bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A marker that exists but cannot be read counts as absent.
bool isFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), R_OK) == 0;
}

std::string executableFolder() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) return std::string();
    std::string folder = base;
    // SDL allocated the string, so it is copied first and then given back with SDL_free.
    SDL_free(base);
#ifdef _WIN32
    // SDL gives "C:\...\"; the folders searched are built with '/', which
    // Windows takes as well.
    std::replace(folder.begin(), folder.end(), '\\', '/');
#endif
    return folder;
}

// The folder a game path is taken from, ending in '/', or "" for the working
// directory. Paths are "data/..." below it.
platform::DataState& searchedRoot() {
    platform::DataState& root = platform::state().data;
    if (root.searched) return root;
    // Set before the outcome is known, so a failed search is remembered too and not repeated for
    // every path.
    root.searched = true;
    root.tried = candidateFolders(executableFolder(), std::getenv("XDG_DATA_DIRS"));
    const std::string folder = findDataFolder(root.tried);
    // Kept apart from the prefix, since "data/" in the working directory is a success whose prefix
    // is "". For "/usr/share/duskmarrow/data/" the prefix is "/usr/share/duskmarrow/".
    root.found = !folder.empty();
    // "…/data/" minus "data/".
    if (root.found) root.prefix = folder.substr(0, folder.size() - 5);
    return root;
}

const std::string& prefix() {
    platform::DataState& data = platform::state().data;
    if (!data.workingDirectoryFirst) return searchedRoot().prefix;
    // This choice has its own flag and prefix, so it still takes effect when the ordinary search
    // has already run.
    if (!data.workingLooked) {
        data.workingLooked = true;
        data.workingPrefix = isDirectory("data") ? std::string() : searchedRoot().prefix;
    }
    return data.workingPrefix;
}

} // namespace

void takeWorkingDirectoryData() {
    platform::state().data.workingDirectoryFirst = true;
}

std::vector<std::string> candidateFolders(const std::string& executableFolder,
                                          const char* xdgDataDirs) {
    std::vector<std::string> folders{"data/"};
    auto add = [&folders](const std::string& folder) {
        // Compares text only: two spellings of one folder both stay, which costs just a second
        // look.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    };
    if (!executableFolder.empty()) {
        std::string up = executableFolder;
        if (up.back() != '/') up += '/';
        // From "/opt/game/bin/" this gives "/opt/game/bin/data/", then "/opt/game/bin/../data/",
        // and so on up to three "../".
        for (int level = 0; level <= 3; ++level) {
            add(up + "data/");
            up += "../";
        }
#ifndef _WIN32
        add(executableFolder + (executableFolder.back() == '/' ? "" : "/") +
            "../share/duskmarrow/data/");
#endif
    }
#ifdef _WIN32
    // On Windows the data travels with the program; there are no shared folders.
    (void)xdgDataDirs;
    return folders;
#else
    add(std::string(DUSKMARROW_INSTALLED_DATA) + "/");
    const std::string dirs = xdgDataDirs != nullptr && xdgDataDirs[0] != '\0'
                                 ? xdgDataDirs
                                 : "/usr/local/share:/usr/share";
    size_t start = 0;
    // With "/a:/b" (length 5) start goes 0, 3, 6 and the loop ends; a trailing ':' yields one
    // empty entry, skipped below.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        // Relative entries are not allowed in the XDG list; skip them.
        if (!dir.empty() && dir[0] == '/') {
            if (dir.back() != '/') dir += '/';
            add(dir + "duskmarrow/data/");
        }
        start = end + 1;
    }
    return folders;
#endif
}

bool holdsGameData(const std::string& folder) {
    static const char* const markers[] = {"title_re.png", "map1a.txt", "chara_black.png"};
    int present = 0;
    // The names are joined directly, so the folder must end in '/'.
    for (const char* marker : markers)
        present += isFile(folder + marker) ? 1 : 0;
    return present >= 2;
}

std::string findDataFolder(const std::vector<std::string>& candidates) {
    for (const std::string& folder : candidates) {
        if (holdsGameData(folder)) return folder;
    }
    return std::string();
}

void requireGameData() {
    const platform::DataState& root = searchedRoot();
    if (root.found) return;
    std::string message =
        "The game's data (pictures, maps and sounds) was not found. Folders tried:\n";
    char here[4096];
    const std::string workingFolder = getcwd(here, sizeof here) != nullptr ? here : ".";
    for (const std::string& folder : root.tried) {
        // Relative candidates are shown below the working directory, so the player sees full
        // paths.
        bool absolute = folder[0] == '/';
#ifdef _WIN32
        absolute = absolute || (folder.size() > 1 && folder[1] == ':');
#endif
        message += "  " + (absolute ? folder : workingFolder + "/" + folder) + "\n";
    }
#ifdef _WIN32
    std::replace(message.begin(), message.end(), '/', '\\');
#endif
    std::fprintf(stderr, "duskmarrow: %s", message.c_str());
    // Without a display the box cannot be shown; standard error has said it all.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Duskmarrow", message.c_str(), nullptr);
    std::exit(1);
}

std::string hostPath(const char* gamePath) {
    std::string path = gamePath != nullptr ? gamePath : "";
    // Done before the test for a leading '/', so a path starting with a backslash also counts as
    // absolute.
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    if (path.empty() || path[0] == '/') return path;
    return prefix() + path;
}

void reportMissing(const std::string& hostPath) {
    platform::DataState& data = platform::state().data;
    // Held across both the insertion and the printing, so threads missing the same file together
    // produce one line.
    std::lock_guard<std::mutex> guard(data.reportLock);
    if (data.reported.insert(hostPath).second) {
        std::fprintf(stderr, "duskmarrow: cannot read data file %s\n", hostPath.c_str());
    }
}

} // namespace datapath
