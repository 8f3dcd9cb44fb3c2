#include "platform/DataPath.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <set>

namespace datapath {

namespace {

bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder relative paths are taken from: "" (the working directory) when it
// holds "data", otherwise the executable's folder or one of the few folders
// above it (a build folder such as build/ or build/sanitize/ in the source tree).
const std::string& root() {
    static const std::string found = [] {
        if (isDirectory("data")) return std::string();
        char* base = SDL_GetBasePath();
        if (base == nullptr) return std::string();
        std::string dir = base;
        SDL_free(base);
        for (int up = 0; up <= 3; ++up) {
            if (isDirectory(dir + "data")) return dir;
            dir += "../";
        }
        return std::string();
    }();
    return found;
}

} // namespace

std::string hostPath(const char* gamePath) {
    std::string path = gamePath != nullptr ? gamePath : "";
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    if (path.empty() || path[0] == '/') return path;
    return root() + path;
}

void reportMissing(const std::string& hostPath) {
    static std::mutex lock;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> guard(lock);
    if (reported.insert(hostPath).second) {
        std::fprintf(stderr, "duskmarrow: cannot read data file %s\n", hostPath.c_str());
    }
}

} // namespace datapath
