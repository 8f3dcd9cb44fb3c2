// The game as players get it outside the build tree.
// - Installed: `cmake --install` into a prefix whose path holds a space; the
//   launcher and the software centre's file pass their validators; the
//   installed program, started from another folder, finds its data in the
//   prefix's share folder and shows the title with its own icon.
// - Packaged: the Debian package made by tools/deb/make-deb.sh passes lintian
//   without an error and holds the program, its data, the launcher, the icons
//   and the metainfo where Debian puts them, with its libraries among its
//   dependencies; unpacked into a scratch folder, the program started from
//   there shows the title.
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

// A scratch folder for the game's files, and the game started from an empty
// folder elsewhere in it.
class InstalledGame : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop::useWindowManager();
        dir = testfiles::makeScratchFolder("duskmarrow installed");
        ASSERT_NE(dir, "");
    }
    void TearDown() override {
        if (pid > 0) desktop::finish(pid, 0);
        testfiles::removeFolder(dir);
    }

    // Starts `program` from an empty folder, with no XDG data folders to help,
    // and waits (15 s at most) for the title to light more than half of its
    // window. Returns the window, or 0 when none came up.
    unsigned long startFromElsewhere(const std::string& program, const std::string& shotName) {
        const std::string elsewhere = dir + "/somewhere else";
        desktop::shell("mkdir -p '" + elsewhere + "'");
        pid = desktop::spawn("cd '" + elsewhere + "' && exec env -u XDG_DATA_DIRS '" + program +
                             "' 2>'" + dir + "/err.txt'");
        EXPECT_GT(pid, 0);
        if (pid <= 0) return 0;
        const unsigned long window = desktop::windowOfProcess(pid);
        EXPECT_NE(window, 0u);
        if (window == 0) return 0;
        double lit = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (lit <= 0.5 && std::chrono::steady_clock::now() < end) {
            usleep(250 * 1000);
            const desktop::Picture shot = desktop::grab(window, shotName);
            size_t on = 0;
            for (const uint32_t p : shot.pixels)
                on += p != 0 ? 1 : 0;
            lit = shot.pixels.empty() ? 0 : static_cast<double>(on) / shot.pixels.size();
        }
        EXPECT_GT(lit, 0.5) << "the title picture is not shown";
        return window;
    }

    // Ends the game, which must still be running, and checks that it found
    // every data file it looked for.
    void finishWithAllItsData() {
        EXPECT_EQ(desktop::finish(pid, 0), -1) << "the game ended by itself";
        pid = 0;
        const std::string errors = testfiles::readFile(dir + "/err.txt");
        EXPECT_EQ(errors.find("cannot read data file"), std::string::npos) << errors;
    }

    std::string dir;
    pid_t pid = 0;
};

class Install : public InstalledGame {};
class Package : public InstalledGame {};

// The lines of `text` that start with `prefix`.
std::string linesStarting(const std::string& text, const std::string& prefix) {
    std::istringstream in(text);
    std::string line, found;
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0) found += line + "\n";
    return found;
}

TEST_F(Install, TheInstalledGameFindsItsDataFromAnotherFolder) {
    const std::string prefix = dir + "/game prefix";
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

    const unsigned long window = startFromElsewhere(prefix + "/bin/duskmarrow", "installed-title");
    ASSERT_NE(window, 0u);

    // The window carries the game's icon (64 x 64) for the desktop to show.
    std::ostringstream id;
    id << window;
    const std::string icon = desktop::shell("xprop -id " + id.str() + " _NET_WM_ICON 2>&1");
    EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon.substr(0, 200);

    finishWithAllItsData();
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
         {"libsdl2-2.0-0", "libsdl2-image-2.0-0", "libsdl2-ttf-2.0-0", "libsndfile1", "libc6",
          "libfontconfig1", "fonts-dejavu-core"}) {
        EXPECT_NE(depends.find(library), std::string::npos) << depends;
    }

    const std::string root = dir + "/unpacked root";
    desktop::shell("dpkg-deb -x '" + deb + "' '" + root + "'", &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(startFromElsewhere(root + "/usr/games/duskmarrow", "package-title"), 0u);
    finishWithAllItsData();
}

} // namespace
