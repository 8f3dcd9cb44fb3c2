// The game installed as a Linux game is: `cmake --install` into a prefix whose
// path holds a space, then the installed program started from another folder
// finds its data in the prefix's share folder and shows the title with its
// pictures and its own icon; the launcher and the software centre's file pass
// their validators.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "Desktop.h"
#include "support/Files.h"

namespace {

using testfiles::buildFolder;

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

class Install : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop::useWindowManager();
        dir = testfiles::makeScratchFolder("duskmarrow install");
        ASSERT_NE(dir, "");
        prefix = dir + "/game prefix";
    }
    void TearDown() override {
        if (pid > 0) desktop::finish(pid, 0);
        testfiles::removeFolder(dir);
    }
    std::string dir, prefix;
    pid_t pid = 0;
};

TEST_F(Install, TheInstalledGameFindsItsDataFromAnotherFolder) {
    int status = -1;
    const std::string log = desktop::shell(
        "cmake --install '" + buildFolder() + "' --prefix '" + prefix + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << log;

    const std::string share = prefix + "/share";
    for (const std::string& file :
         {prefix + "/bin/duskmarrow", share + "/duskmarrow/data/title_re.png",
          share + "/duskmarrow/data/map1a.txt",
          share + "/applications/io.github.duskmarrow.Duskmarrow.desktop",
          share + "/metainfo/io.github.duskmarrow.Duskmarrow.metainfo.xml",
          share + "/icons/hicolor/16x16/apps/duskmarrow.png",
          share + "/icons/hicolor/256x256/apps/duskmarrow.png"}) {
        EXPECT_TRUE(exists(file)) << file << "\n" << log;
    }

    desktop::shell("desktop-file-validate '" + share +
                       "/applications/io.github.duskmarrow.Duskmarrow.desktop' 2>&1",
                   &status);
    EXPECT_EQ(status, 0) << "the launcher does not validate";
    const std::string said =
        desktop::shell("appstreamcli validate --no-net '" + share +
                           "/metainfo/io.github.duskmarrow.Duskmarrow.metainfo.xml' 2>&1",
                       &status);
    EXPECT_EQ(status, 0) << said;

    // Started from an empty folder elsewhere, with no XDG data folders to help.
    const std::string elsewhere = dir + "/somewhere else";
    desktop::shell("mkdir -p '" + elsewhere + "'");
    pid = desktop::spawn("cd '" + elsewhere + "' && exec env -u XDG_DATA_DIRS '" + prefix +
                         "/bin/duskmarrow' 2>'" + dir + "/err.txt'");
    ASSERT_GT(pid, 0);
    const unsigned long window = desktop::windowOfProcess(pid);
    ASSERT_NE(window, 0u);
    double lit = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (lit <= 0.5 && std::chrono::steady_clock::now() < end) {
        usleep(250 * 1000);
        const desktop::Picture shot = desktop::grab(window, "installed-title");
        size_t on = 0;
        for (const uint32_t p : shot.pixels)
            on += p != 0 ? 1 : 0;
        lit = shot.pixels.empty() ? 0 : static_cast<double>(on) / shot.pixels.size();
    }
    EXPECT_GT(lit, 0.5) << "the title picture is not shown";

    // The window carries the game's icon (64 x 64) for the desktop to show.
    std::ostringstream id;
    id << window;
    const std::string icon = desktop::shell("xprop -id " + id.str() + " _NET_WM_ICON 2>&1");
    EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon.substr(0, 200);

    EXPECT_EQ(desktop::finish(pid, 0), -1) << "the installed game ended by itself";
    pid = 0;
    std::ifstream errors(dir + "/err.txt");
    std::ostringstream text;
    text << errors.rdbuf();
    EXPECT_EQ(text.str().find("cannot read data file"), std::string::npos) << text.str();
}

} // namespace
