#include "Desktop.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace desktop {

namespace {

std::string name;
pid_t server = 0;
pid_t manager = 0;

void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    finish(pid, 5);
    pid = 0;
}

class Environment : public ::testing::Environment {
  public:
    void SetUp() override {
        ASSERT_EQ(std::system("command -v Xvfb >/dev/null && command -v openbox >/dev/null && "
                              "command -v xdotool >/dev/null && command -v import >/dev/null"),
                  0)
            << "the desktop tests need xvfb, openbox, xdotool and imagemagick (tools/setup.sh)";
        // Xvfb picks a free display number itself and writes it once it is
        // ready, so test programs run side by side never share a display.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        server = fork();
        if (server == 0) {
            close(ready[0]);
            dup2(ready[1], 3);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        char number[32] = {};
        const ssize_t got = read(ready[0], number, sizeof number - 1);
        close(ready[0]);
        ASSERT_GT(got, 0) << "Xvfb did not start";
        name = ":" + std::to_string(std::atoi(number));
        setenv("DISPLAY", name.c_str(), 1);
        // On a busy machine the server may take a moment to take clients.
        int up = 1;
        for (int i = 0; i < 100 && up != 0; ++i) {
            shell("xdpyinfo >/dev/null 2>&1", &up);
            if (up != 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_EQ(up, 0) << "Xvfb on " << name << " takes no clients";
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        manager = spawn("exec openbox >/dev/null 2>&1");
        // openbox is up once it owns the window manager selection.
        for (int i = 0; i < 100; ++i) {
            if (shell("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
                std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        mkdir(shotFolder().c_str(), 0755);
    }
    void TearDown() override {
        stop(manager);
        stop(server);
    }
};

const bool registered = (::testing::AddGlobalTestEnvironment(new Environment), true);

} // namespace

const std::string& display() {
    return name;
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
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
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

unsigned long searchWindow(const std::string& query) {
    for (int i = 0; i < 200; ++i) {
        const std::string found = shell("timeout 5 xdotool search --onlyvisible " + query + " 2>/dev/null");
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
    for (int i = 0; i < 200; ++i) {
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

void press(const std::string& keys) {
    shell("timeout 5 xdotool key --delay 0 " + keys + " 2>/dev/null");
}

std::string shotFolder() {
    char here[4096];
    const std::string root = getcwd(here, sizeof here) != nullptr ? here : ".";
    mkdir((root + "/out").c_str(), 0755);
    return root + "/out/desktop";
}

Picture grab(unsigned long window, const std::string& shotName) {
    Picture picture;
    const std::string path = shotFolder() + "/" + shotName + ".png";
    int status = 0;
    shell("import -window " + std::to_string(window) + " 'png24:" + path + "' 2>&1", &status);
    if (status != 0) return picture;
    SDL_Surface* loaded = IMG_Load(path.c_str());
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
