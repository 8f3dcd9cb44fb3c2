// Files for the tests that run the built programs: reading and writing whole
// files, the programs of this build, and scratch folders.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace testfiles {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The folder of this build: the test programs and the programs they run lie
// there side by side.
inline std::string buildFolder() {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return ".";
    const std::string path(self, static_cast<size_t>(length));
    return path.substr(0, path.rfind('/'));
}

inline std::string builtProgram(const std::string& name) {
    return buildFolder() + "/" + name;
}

// The tests run from the repository root.
inline std::string repositoryRoot() {
    char here[4096];
    return getcwd(here, sizeof here) != nullptr ? here : ".";
}

// A fresh folder "<TMPDIR or /tmp>/<name>-XXXXXX"; "" when none could be made.
inline std::string makeScratchFolder(const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path =
        std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/" + name + "-XXXXXX";
    return mkdtemp(&path[0]) != nullptr ? path : "";
}

// Removes the folder and everything in it; false when that failed.
inline bool removeFolder(const std::string& path) {
    return !path.empty() && std::system(("rm -rf '" + path + "'").c_str()) == 0;
}

} // namespace testfiles
