// The game's font found through fontconfig: the system's DejaVu Sans Bold by
// default, whatever file a configuration names (so no fixed path is read), and
// nothing when the configuration holds no font.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/FontFinder.h"
#include "support/Files.h"

namespace {

// FONTCONFIG_FILE set for one test, and put back after it.
class FontConfig : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* old = std::getenv("FONTCONFIG_FILE")) saved = old;
        hadOne = std::getenv("FONTCONFIG_FILE") != nullptr;
        dir = testfiles::makeScratchFolder("duskmarrow-fonts");
        ASSERT_NE(dir, "");
    }
    void TearDown() override {
        if (hadOne)
            setenv("FONTCONFIG_FILE", saved.c_str(), 1);
        else
            unsetenv("FONTCONFIG_FILE");
        testfiles::removeFolder(dir);
    }
    // A configuration that looks only in `fonts` (none when empty), with its
    // cache in the scratch folder.
    void useConfig(const std::string& fonts) {
        std::string config = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
        if (!fonts.empty()) config += "  <dir>" + fonts + "</dir>\n";
        config += "  <cachedir>" + dir + "/cache</cachedir>\n</fontconfig>\n";
        testfiles::writeFile(dir + "/fonts.conf", config);
        setenv("FONTCONFIG_FILE", (dir + "/fonts.conf").c_str(), 1);
    }

    std::string dir;
    std::string saved;
    bool hadOne = false;
};

std::string fileName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

TEST_F(FontConfig, TheSystemsDejaVuSansBoldComesFirst) {
    const std::vector<std::string> files = FontFinder::search();
    ASSERT_FALSE(files.empty()) << "no font through the system's fontconfig";
    EXPECT_EQ(fileName(files[0]), "DejaVuSans-Bold.ttf") << files[0];
    for (const std::string& file : files) {
        struct stat info;
        EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
    }
}

TEST_F(FontConfig, TheFileTheConfigurationNamesIsTaken) {
    // DejaVu Sans under another name, in a folder only this configuration knows.
    ASSERT_EQ(mkdir((dir + "/fonts").c_str(), 0755), 0);
    const std::string copy = dir + "/fonts/a-sans-of-our-own.ttf";
    testfiles::writeFile(copy,
                         testfiles::readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    useConfig(dir + "/fonts");
    const std::vector<std::string> files = FontFinder::search();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], copy);
}

TEST_F(FontConfig, AConfigurationWithoutFontsFindsNone) {
    useConfig("");
    EXPECT_TRUE(FontFinder::search().empty());
    EXPECT_NE(FontFinder::whereLooked().find("fontconfig"), std::string::npos);
}

} // namespace
