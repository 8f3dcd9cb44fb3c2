// Replays the fuzz corpus (seeds and every input the fuzzers ever found) through
// the fuzz targets' checks in the ordinary test build, so a fault that a fuzzer
// once found stays found even where no clang is at hand.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MapCheck.h"
#include "ReplayCheck.h"
#include "ScriptCheck.h"
#include "SettingsCheck.h"

namespace {

const std::string kCorpus = "tests/fuzz/corpus/";

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') names.push_back(folder + "/" + entry->d_name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

template <typename Check> void replay(const std::string& target, Check check) {
    const std::vector<std::string> inputs = filesIn(kCorpus + target);
    ASSERT_FALSE(inputs.empty()) << "no corpus in " << kCorpus << target;
    for (const std::string& path : inputs) {
        const std::vector<uint8_t> bytes = bytesOf(path);
        EXPECT_EQ(check(bytes.data(), bytes.size()), "") << path;
    }
}

TEST(FuzzCorpus, MapReader) {
    startMapCheck();
    replay("map", checkMapInput);
}

TEST(FuzzCorpus, ScriptReader) {
    replay("script", checkScriptInput);
}

TEST(FuzzCorpus, SettingsReader) {
    replay("settings", checkSettingsInput);
}

TEST(FuzzCorpus, ReplayReader) {
    replay("replay", checkReplayInput);
}

} // namespace
