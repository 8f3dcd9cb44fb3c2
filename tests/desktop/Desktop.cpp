#include "Desktop.h"

#include <SDL.h>
#include <SDL_image.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "tools/display/VirtualDisplay.h"

namespace desktop {

namespace {

std::string name;
// This test program's own folder (its XDG folders and scratch folders lie in
// it), removed when it ends, also when it is stopped as stuck.
char home[64] = {};
// Every program started for the tests, so that none outlives a stopped run.
std::vector<pid_t> children;
VirtualDisplay server;
pid_t manager = 0;

void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    finish(pid, 5);
    pid = 0;
}

// GoogleTest skips every test when the environment fails to start, and a skip
// passes; a display that cannot be had must fail the run instead.
[[noreturn]] void noDisplay(const std::string& why) {
    std::fprintf(stderr, "desktop tests: %s\n", why.c_str());
    for (const pid_t child : children) {
        kill(-child, SIGKILL);
        kill(child, SIGKILL);
    }
    std::fflush(stderr);
    // The folder goes with it (by a fresh program, as this may run in a signal
    // handler); the display server's messages were shown above when they mattered.
    if (home[0] != 0) {
        const pid_t remover = fork();
        if (remover == 0) {
            execl("/bin/rm", "rm", "-rf", home, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (remover > 0) waitpid(remover, nullptr, 0);
    }
    _exit(1);
}

// When a process started, in clock ticks since the machine booted (0 when
// there is no such process): with its pid, it names the process for good.
unsigned long long startTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the program's name (which may hold spaces) in brackets:
    // the start time is the 20th of them.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 0; i < 20 && fields >> field; ++i) {
    }
    return std::strtoull(field.c_str(), nullptr, 10);
}

// The folders of test programs that no longer run (killed outright, so that
// they could not remove their own) are removed. Each folder names its owner in
// a file; a folder without one is left for a minute, as its owner may be just
// writing it.
void removeFoldersOfTheDead() {
    DIR* tmp = opendir("/tmp");
    if (tmp == nullptr) return;
    std::vector<std::string> dead;
    while (const dirent* entry = readdir(tmp)) {
        const std::string folder = std::string("/tmp/") + entry->d_name;
        if (std::string(entry->d_name).rfind("duskmarrow-desktop-", 0) != 0) continue;
        std::ifstream owner(folder + "/owner");
        long long pid = 0;
        unsigned long long ticks = 0;
        struct stat info {};
        if (owner >> pid >> ticks) {
            if (pid <= 0 || startTicks(static_cast<pid_t>(pid)) != ticks) dead.push_back(folder);
        } else if (lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
                   info.st_mtime + 60 < time(nullptr)) {
            dead.push_back(folder);
        }
    }
    closedir(tmp);
    for (const std::string& folder : dead)
        shell("rm -rf '" + folder + "'");
}

// Where the display server of this test program writes its messages.
std::string serverLog() {
    return std::string(home) + "/xvfb.log";
}

class Environment : public ::testing::Environment {
  public:
    void SetUp() override {
        // A test stuck on the display fails (its programs stopped) instead of
        // holding the whole run; CTest's own limit is a little longer, so this
        // one, which also stops the display, comes first.
        signal(SIGALRM, [](int) { noDisplay("a test was stuck; stopped"); });
        alarm(stuckSeconds);
        start();
    }

    void start() {
        // SDL unloads the OpenGL libraries when it stops, and the leak checker
        // then takes what they still held for leaks. Kept loaded, it stays
        // reachable.
        for (const char* library : {"libGL.so.1", "libGLX_mesa.so.0", "libgallium_dri.so",
                                    "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(library, RTLD_NOW | RTLD_NODELETE);
        if (std::system("command -v Xvfb >/dev/null && command -v openbox >/dev/null && "
                        "command -v xdotool >/dev/null && command -v import >/dev/null && "
                        "command -v xdpyinfo >/dev/null") != 0)
            noDisplay("these tests need xvfb, openbox, xdotool, x11-utils and imagemagick "
                      "(bash tools/setup.sh)");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        // The game writes its settings, games and continue point: into folders
        // of this test program's own, never the player's nor another test's
        // (tests run side by side), and fresh for every test.
        // The tests' scratch folders are made in it too (TMPDIR), so that
        // nothing of a stopped test is left behind.
        removeFoldersOfTheDead();
        std::snprintf(home, sizeof home, "/tmp/duskmarrow-desktop-XXXXXX");
        if (mkdtemp(home) == nullptr) {
            home[0] = 0;
            noDisplay("no folder for the settings could be made");
        }
        const std::string homeFolder = home;
        std::ofstream(homeFolder + "/owner") << getpid() << " " << startTicks(getpid()) << "\n";
        setenv("TMPDIR", home, 1);
        for (const char* kind : {"config", "data", "state", "cache"}) {
            const std::string folder = homeFolder + "/" + kind;
            mkdir(folder.c_str(), 0700);
            setenv(("XDG_" + upper(kind) + "_HOME").c_str(), folder.c_str(), 1);
        }
        // A server that dies as it starts is started again, a moment later.
        bool up = false;
        for (int attempt = 0; attempt < 12 && !up; ++attempt) {
            up = server.start("1600x1200x24", serverLog());
            if (up) {
                children.push_back(server.pid());
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(100 + 97 * (getpid() % 7)));
            }
        }
        if (!up)
            noDisplay("Xvfb would not start; what it said last:\n" + shell("cat " + serverLog()));
        name = server.name();
        setenv("DISPLAY", name.c_str(), 1);
        mkdir(shotFolder().c_str(), 0755);
    }

    void TearDown() override {
        stop(manager);
        server.stop();
        if (home[0] != 0) shell("rm -rf '" + std::string(home) + "'");
    }

    static std::string upper(std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }
};

const bool registered = (::testing::AddGlobalTestEnvironment(new Environment), true);

} // namespace

const std::string& display() {
    return name;
}

void useWindowManager() {
    if (manager != 0) return;
    manager = spawn("exec openbox >/dev/null 2>&1");
    // openbox is up once it owns the window manager selection.
    for (int i = 0; i < 100; ++i) {
        if (shell("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
            std::string::npos)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string shell(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status != nullptr) *status = -1;
        return out;
    }
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    const int raw = pclose(pipe);
    if (status != nullptr) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

pid_t spawn(const std::string& command) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid > 0) children.push_back(pid);
    if (pid == 0) {
        setpgid(0, 0);
        // It dies with this test program, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int finish(pid_t pid, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int raw = 0;
    while (std::chrono::steady_clock::now() < end) {
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        if (done < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, &raw, 0);
    return -1;
}

namespace {

bool before(std::chrono::steady_clock::time_point end) {
    return std::chrono::steady_clock::now() < end;
}

std::chrono::steady_clock::time_point inSeconds(int seconds) {
    return std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
}

unsigned long searchWindow(const std::string& query) {
    for (const auto end = inSeconds(15); before(end);) {
        const std::string found =
            shell("timeout 5 xdotool search --onlyvisible " + query + " 2>/dev/null");
        if (!found.empty()) return std::strtoul(found.c_str(), nullptr, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

} // namespace

unsigned long windowOfProcess(pid_t pid) {
    return searchWindow("--pid " + std::to_string(pid));
}

unsigned long windowNamed(const std::string& title) {
    // xdotool passes over windows with no class, as SDL's message box is;
    // xwininfo lists every window with its title.
    for (const auto end = inSeconds(15); before(end);) {
        std::istringstream tree(shell("xwininfo -root -tree 2>/dev/null"));
        for (std::string line; std::getline(tree, line);) {
            const size_t at = line.find(" \"" + title + "\": ");
            if (at != std::string::npos) return std::strtoul(line.c_str(), nullptr, 16);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

void focus(unsigned long window) {
    shell("timeout 5 xdotool windowactivate --sync " + std::to_string(window) + " 2>/dev/null");
}

void press(unsigned long window, const std::string& keys) {
    const std::string target = window != 0 ? "--window " + std::to_string(window) + " " : "";
    shell("timeout 5 xdotool key " + target + "--delay 0 " + keys + " 2>/dev/null");
}

Area pictureArea(int width, int height) {
    Area area{0, 0, width, height};
    if (width * 3 > height * 4) {
        area.w = height * 4 / 3;
    } else {
        area.h = width * 3 / 4;
    }
    area.x = (width - area.w) / 2;
    area.y = (height - area.h) / 2;
    return area;
}

std::string blackAround(const Picture& shot, const Area& a, int step) {
    for (int y = 0; y < shot.height; y += step) {
        for (int x = 0; x < shot.width; x += step) {
            const bool inside = x >= a.x - 1 && x <= a.x + a.w && y >= a.y - 1 && y <= a.y + a.h;
            if (!inside && shot.at(x, y) != 0) {
                char text[80];
                std::snprintf(text, sizeof text, "%06x, not black, at %d,%d", shot.at(x, y), x, y);
                return text;
            }
        }
    }
    return "";
}

std::string shotFolder() {
    char here[4096];
    const std::string root = getcwd(here, sizeof here) != nullptr ? here : ".";
    mkdir((root + "/out").c_str(), 0755);
    return root + "/out/desktop";
}

int amberPixels(const Picture& shot) {
    int count = 0;
    for (const uint32_t p : shot.pixels)
        count += p == 0xFFB038 ? 1 : 0;
    return count;
}

Picture grab(unsigned long window, const std::string& shotName) {
    Picture picture;
    const std::string path = shotFolder() + "/" + shotName + ".png";
    // Written aside and renamed, so that a reader never sees half a file.
    const std::string fresh = path + "." + std::to_string(getpid()) + ".png";
    int status = 0;
    shell("timeout 20 import -window " + std::to_string(window) + " 'png24:" + fresh + "' 2>&1",
          &status);
    if (status != 0) return picture;
    SDL_Surface* loaded = IMG_Load(fresh.c_str());
    std::rename(fresh.c_str(), path.c_str());
    if (loaded == nullptr) return picture;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    if (surface == nullptr) return picture;
    picture.width = surface->w;
    picture.height = surface->h;
    picture.pixels.resize(static_cast<size_t>(surface->w) * surface->h);
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            picture.pixels[static_cast<size_t>(y) * surface->w + x] = row[x] & 0xFFFFFF;
    }
    SDL_FreeSurface(surface);
    return picture;
}

} // namespace desktop
