#include "platform/PlayerFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

const char kReplaySuffix[] = ".dmreplay";

#ifdef _WIN32
// Windows takes both slashes in a path and writes the backslash.
const char kSeparator = '\\';
const char* const kSeparators = "/\\";
// Files written as they are: no line ends turned into CR LF.
const int kWriteFlags = O_WRONLY | O_CREAT | O_TRUNC | O_BINARY;

// Windows keeps what programs write for the player in %APPDATA%
// (C:\Users\NAME\AppData\Roaming): settings, replays and the game to
// continue are all in its Duskmarrow folder.
std::string appDataFolder() {
    const char* appData = std::getenv("APPDATA");
    if (appData == nullptr || appData[0] == '\0') return "";
    return std::string(appData) + "\\Duskmarrow";
}
#else
const char kSeparator = '/';
const char* const kSeparators = "/";
const int kWriteFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
#endif

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

#ifndef _WIN32
// $variable/duskmarrow when the variable holds an absolute path, otherwise
// $HOME/fallback/duskmarrow; empty when neither says.
std::string xdgFolder(const char* variable, const char* fallback) {
    const char* set = std::getenv(variable);
    if (set != nullptr && set[0] == '/') return std::string(set) + "/duskmarrow";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/" + fallback + "/duskmarrow";
    return "";
}
#endif

std::string inside(const std::string& folder, const char* name) {
    return folder.empty() ? "" : folder + kSeparator + name;
}

} // namespace

#ifdef _WIN32
std::string PlayerFiles::configFolder() {
    return appDataFolder();
}

std::string PlayerFiles::dataFolder() {
    return appDataFolder();
}

std::string PlayerFiles::configFolderMissing() {
    return "APPDATA is not set";
}

std::string PlayerFiles::dataFolderMissing() {
    return "APPDATA is not set";
}
#else
std::string PlayerFiles::configFolder() {
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string PlayerFiles::dataFolder() {
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string PlayerFiles::configFolderMissing() {
    return "neither XDG_CONFIG_HOME nor HOME is set";
}

std::string PlayerFiles::dataFolderMissing() {
    return "neither XDG_DATA_HOME nor HOME is set";
}
#endif

std::string PlayerFiles::settingsFile() {
    return inside(configFolder(), "settings.conf");
}

std::string PlayerFiles::keysFile() {
    return inside(configFolder(), "keys.conf");
}

std::string PlayerFiles::replays() {
    return inside(dataFolder(), "replays");
}

std::string PlayerFiles::continueFile() {
    return inside(dataFolder(), "continue.txt");
}

bool PlayerFiles::makeFolders(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no folder is known for it";
        return false;
    }
    for (size_t slash = path.find_first_of(kSeparators, 1);;
         slash = path.find_first_of(kSeparators, slash + 1)) {
        const std::string part = path.substr(0, slash);
#ifdef _WIN32
        // A drive ("C:") or a network share's name cannot be made; only the
        // folders below them count.
        if (_mkdir(part.c_str()) != 0 && errno != EEXIST && slash == std::string::npos) {
#else
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
#endif
            error = "cannot make " + part + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) break;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = path + " is not a folder";
        return false;
    }
    return true;
}

bool PlayerFiles::writeWhole(const std::string& path, const std::string& contents,
                             std::string& error) {
    const size_t slash = path.find_last_of(kSeparators);
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash), error))
        return false;
    // Named for this process, so that two games writing at once do not write
    // into one temporary file.
    const std::string temporary = path + ".new-" + std::to_string(getpid());
    const int fd = open(temporary.c_str(), kWriteFlags, 0644);
    if (fd < 0) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + temporary + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            close(fd);
            unlink(temporary.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // On disk before it takes the old file's place, so that a crash leaves one
    // whole file or the other.
#ifdef _WIN32
    const int flushed = _commit(fd);
#else
    const int flushed = fsync(fd);
#endif
    if (flushed != 0 || close(fd) != 0) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
#ifdef _WIN32
    // Windows' rename() does not replace a file that is there.
    if (!MoveFileExA(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = "cannot replace " + path + ": Windows error " + std::to_string(GetLastError());
        unlink(temporary.c_str());
        return false;
    }
#else
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
#endif
    return true;
}

bool PlayerFiles::readWhole(const std::string& path, std::string& contents) {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    contents.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

bool PlayerFiles::remove(const std::string& path) {
    return !path.empty() && (unlink(path.c_str()) == 0 || errno == ENOENT);
}

std::vector<std::string> PlayerFiles::replayFiles() {
    std::vector<std::string> names;
    const std::string folder = replays();
    if (folder.empty()) return names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name[0] != '.' && endsWith(name, kReplaySuffix))
                names.push_back(folder + kSeparator + name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void PlayerFiles::keepNewest(size_t keep) {
    const std::vector<std::string> names = replayFiles();
    for (size_t i = 0; i + keep < names.size(); ++i)
        remove(names[i]);
}
