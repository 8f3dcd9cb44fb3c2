// The game's Debian package: made by tools/deb/make-deb.sh, passed by lintian
// without an error, holding the program, its data, the launcher, the icons and
// the metainfo where Debian puts them, with its libraries among its
// dependencies; unpacked into a scratch folder, the program started from there
// shows the title.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "Desktop.h"

namespace {

class Package : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop::useWindowManager();
        char path[] = "/tmp/duskmarrow package-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        dir = path;
    }
    void TearDown() override {
        if (pid > 0) desktop::finish(pid, 0);
        desktop::shell("rm -rf '" + dir + "'");
    }
    std::string dir;
    pid_t pid = 0;
};

// The lines of `text` that start with `prefix`.
std::string linesStarting(const std::string& text, const std::string& prefix) {
    std::istringstream in(text);
    std::string line, found;
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0) found += line + "\n";
    return found;
}

TEST_F(Package, TheUnpackedPackageStartsToTheTitle) {
    // The package is made in the usual place (build/deb), so that a tree made
    // by the test command before the tests is only brought up to date.
    int status = -1;
    const std::string made = desktop::shell("bash tools/deb/make-deb.sh 2>&1", &status);
    ASSERT_EQ(status, 0) << made;
    std::string deb = made.substr(0, made.find_last_not_of('\n') + 1);
    deb = deb.substr(deb.find_last_of('\n') + 1);
    ASSERT_NE(deb.find("/duskmarrow_"), std::string::npos) << made;
    ASSERT_NE(deb.find("_amd64.deb"), std::string::npos) << deb;

    const std::string lint = desktop::shell("lintian '" + deb + "' 2>&1", &status);
    EXPECT_EQ(linesStarting(lint, "E:"), "") << lint;

    const std::string contents = desktop::shell("dpkg-deb -c '" + deb + "'", &status);
    ASSERT_EQ(status, 0);
    for (const std::string& file :
         {"./usr/games/duskmarrow", "./usr/share/duskmarrow/data/title_re.png",
          "./usr/share/duskmarrow/data/map4b.txt",
          "./usr/share/applications/io.github.duskmarrow.Duskmarrow.desktop",
          "./usr/share/metainfo/io.github.duskmarrow.Duskmarrow.metainfo.xml",
          "./usr/share/icons/hicolor/256x256/apps/duskmarrow.png",
          "./usr/share/doc/duskmarrow/copyright", "./usr/share/man/man6/duskmarrow.6.gz"}) {
        EXPECT_NE(contents.find(" " + file + "\n"), std::string::npos) << file;
    }
    const std::string depends = desktop::shell("dpkg-deb -f '" + deb + "' Depends");
    for (const std::string& library :
         {"libsdl2-2.0-0", "libsdl2-image-2.0-0", "libsdl2-ttf-2.0-0", "libsndfile1", "libc6"}) {
        EXPECT_NE(depends.find(library), std::string::npos) << depends;
    }

    const std::string root = dir + "/unpacked root";
    desktop::shell("dpkg-deb -x '" + deb + "' '" + root + "'", &status);
    ASSERT_EQ(status, 0);
    // Started from an empty folder elsewhere, with no XDG data folders to help.
    const std::string elsewhere = dir + "/elsewhere";
    desktop::shell("mkdir -p '" + elsewhere + "'");
    pid = desktop::spawn("cd '" + elsewhere + "' && exec env -u XDG_DATA_DIRS '" + root +
                         "/usr/games/duskmarrow' 2>'" + dir + "/err.txt'");
    ASSERT_GT(pid, 0);
    const unsigned long window = desktop::windowOfProcess(pid);
    ASSERT_NE(window, 0u);
    double lit = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (lit <= 0.5 && std::chrono::steady_clock::now() < end) {
        usleep(250 * 1000);
        const desktop::Picture shot = desktop::grab(window, "package-title");
        size_t on = 0;
        for (const uint32_t p : shot.pixels)
            on += p != 0 ? 1 : 0;
        lit = shot.pixels.empty() ? 0 : static_cast<double>(on) / shot.pixels.size();
    }
    EXPECT_GT(lit, 0.5) << "the title picture is not shown";
    EXPECT_EQ(desktop::finish(pid, 0), -1) << "the packaged game ended by itself";
    pid = 0;
    std::ifstream errors(dir + "/err.txt");
    std::ostringstream text;
    text << errors.rdbuf();
    EXPECT_EQ(text.str().find("cannot read data file"), std::string::npos) << text.str();
}

} // namespace
