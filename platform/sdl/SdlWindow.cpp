// The desktop's window, what it does its own way (see WindowBackEnd.h): the
// window made as the player left it, with vsync where the renderer offers it,
// fullscreen switched by the window itself, the picture scaled to the window,
// and the wait for events while paused.
#include <SDL.h>
#include <SDL_image.h>
#ifndef _WIN32
#include <dlfcn.h>
#endif
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/DataPath.h"
#include "platform/FramePacer.h"
#include "platform/Platform.h"
#include "platform/State.h"
#include "platform/sdl/SdlState.h"
#include "platform/sdl/WindowBackEnd.h"
#include "platform/sdl/WindowPicture.h"

using platform::sdlState;
using platform::state;

namespace {

void showBackBuffer();

void fail(const char* what) {
    std::fprintf(stderr, "duskmarrow: cannot open the game window: %s (%s)\n", what,
                 SDL_GetError());
    SDL_Quit();
    std::exit(1);
}

// The sound library under SDL (ALSA) writes several lines of its own on
// standard error when there is no sound card. SDL loads it at run time, so its
// error handler is reached the same way, once SDL has it loaded.
extern "C" void quietSoundLibrary(const char*, int, const char*, int, const char*, ...) {}

void silenceSoundLibrary() {
#ifndef _WIN32
    void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto setHandler = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(quietSoundLibrary);
    dlclose(library);
#endif
}

void openWindow() {
    platform::State& s = state();
    platform::SdlState& sdl = sdlState();
    const Settings& settings = sdl.menu.settings();
    if (settings.fullscreen) s.windowed = false;
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Try only the displays this session has: X11 when DISPLAY is set, Wayland
    // when WAYLAND_DISPLAY is, otherwise the console's own. Drivers for a display
    // that is not there print complaints of their own. Windows has one display
    // driver, which SDL takes by itself.
#ifndef _WIN32
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        std::string drivers;
        if (SDL_getenv("WAYLAND_DISPLAY") != nullptr) drivers += "wayland,";
        if (SDL_getenv("DISPLAY") != nullptr) drivers += "x11,";
        drivers += "kmsdrm";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fail("no display found; is DISPLAY or WAYLAND_DISPLAY set?");
    }
    // With no display SDL falls back to a driver that shows nothing; the game
    // would then run unseen forever. Only accept one when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (driver != nullptr &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        (wanted == nullptr || SDL_strcasecmp(wanted, driver) != 0)) {
        fail("no display found; is DISPLAY or WAYLAND_DISPLAY set?");
    }
    // Game controllers are optional too; those plugged in already arrive as
    // events like those plugged in later.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Sound is optional: without an audio device the game runs silently, and
    // says so in one line of its own.
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    silenceSoundLibrary();

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!s.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The window as the player left it: its size, and its place when that is
    // still on one of the screens.
    const int width = settings.windowWidth > 0 ? settings.windowWidth : platform::kScreenWidth;
    const int height = settings.windowHeight > 0 ? settings.windowHeight : platform::kScreenHeight;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (settings.placed) {
        for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
            SDL_Rect bounds{};
            if (SDL_GetDisplayBounds(d, &bounds) == 0 && settings.windowX >= bounds.x &&
                settings.windowY >= bounds.y && settings.windowX < bounds.x + bounds.w - 32 &&
                settings.windowY < bounds.y + bounds.h - 32) {
                x = settings.windowX;
                y = settings.windowY;
            }
        }
    }
    sdl.window = SDL_CreateWindow(s.title.c_str(), x, y, width, height, flags);
    if (sdl.window == nullptr) fail("SDL could not create it");
    SDL_SetWindowMinimumSize(sdl.window, 160, 120);
    // The game's icon for the title bar and the task switcher; without it the
    // desktop shows its own, and the game plays on.
    if (SDL_Surface* icon = IMG_Load(datapath::hostPath("data/icons/duskmarrow-64.png").c_str())) {
        SDL_SetWindowIcon(sdl.window, icon);
        SDL_FreeSurface(icon);
    }

    // Vsync where the renderer offers it, so that frames are shown whole; the
    // pacer keeps the game's own 60 updates a second either way.
    s.renderer = SDL_CreateRenderer(sdl.window, -1,
                                    SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                                        SDL_RENDERER_PRESENTVSYNC);
    if (s.renderer == nullptr) {
        s.renderer = SDL_CreateRenderer(sdl.window, -1,
                                        SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    }
    if (s.renderer == nullptr) {
        s.renderer =
            SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (s.renderer == nullptr) fail("no renderer could draw in it");
    if (!platform::makeBackBuffer()) fail("no back buffer could be made");

    SDL_RendererInfo info{};
    SDL_GetRendererInfo(s.renderer, &info);
    SDL_DisplayMode mode{};
    const int refresh = SDL_GetWindowDisplayMode(sdl.window, &mode) == 0 ? mode.refresh_rate : 0;
    FramePacer::Display display;
    display.now = FramePacer::machineNow;
    display.sleepUntil = FramePacer::machineSleepUntil;
    display.present = showBackBuffer;
    sdl.pacer = std::make_unique<FramePacer>(display, (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0,
                                             refresh);
}

// The back buffer blown up by a whole factor with square pixels, for scales
// that are not whole: smoothing it down to the window keeps every game pixel
// the same size without blurring it much.
SDL_Texture* enlargedBackBuffer(int factor) {
    platform::State& s = state();
    SDL_Texture*& enlarged = sdlState().enlarged;
    int& enlargedFactor = sdlState().enlargedFactor;
    if (enlarged != nullptr && enlargedFactor == factor) return enlarged;
    if (enlarged != nullptr) SDL_DestroyTexture(enlarged);
    enlarged = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 platform::kScreenWidth * factor, platform::kScreenHeight * factor);
    enlargedFactor = enlarged != nullptr ? factor : 0;
    if (enlarged != nullptr) {
        SDL_SetTextureBlendMode(enlarged, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(enlarged, SDL_ScaleModeLinear);
    }
    return enlarged;
}

void dropEnlargedBackBuffer() {
    platform::SdlState& sdl = sdlState();
    if (sdl.enlarged != nullptr) SDL_DestroyTexture(sdl.enlarged);
    sdl.enlarged = nullptr;
    sdl.enlargedFactor = 0;
}

// The largest area of the window's 4:3 shape, centred, in output pixels.
SDL_Rect pictureArea(int width, int height) {
    SDL_Rect area{0, 0, width, height};
    if (width * platform::kScreenHeight > height * platform::kScreenWidth) {
        area.w = height * platform::kScreenWidth / platform::kScreenHeight;
        area.x = (width - area.w) / 2;
    } else {
        area.h = width * platform::kScreenHeight / platform::kScreenWidth;
        area.y = (height - area.h) / 2;
    }
    return area;
}

// Shows the back buffer in the window, scaled to fit with its aspect ratio kept
// and black bars on the sides that are left over.
void showBackBuffer() {
    platform::State& s = state();
    // The window itself must be the target before asking for the output size:
    // with the back buffer as target SDL reports the back buffer's size.
    SDL_SetRenderTarget(s.renderer, nullptr);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(s.renderer, &width, &height);
    SDL_Rect target = pictureArea(width, height);
    // The sharp picture: the largest whole enlargement, centred, black around.
    const int whole = std::min(width / platform::kScreenWidth, height / platform::kScreenHeight);
    if (sdlState().menu.settings().sharp && whole >= 1) {
        target = SDL_Rect{(width - platform::kScreenWidth * whole) / 2,
                          (height - platform::kScreenHeight * whole) / 2,
                          platform::kScreenWidth * whole, platform::kScreenHeight * whole};
    }

    SDL_Texture* shown = sdlState().backBuffer;
    if (target.w % platform::kScreenWidth != 0) {
        const int factor = std::min(target.w / platform::kScreenWidth + 1, 8);
        SDL_Texture* large = enlargedBackBuffer(factor);
        if (large != nullptr && SDL_SetRenderTarget(s.renderer, large) == 0) {
            SDL_RenderCopy(s.renderer, sdlState().backBuffer, nullptr, nullptr);
            shown = large;
        }
        SDL_SetRenderTarget(s.renderer, nullptr);
    }
    platform::showPicture(shown, target);
}

} // namespace

namespace window {

void open() {
    openWindow();
}

bool outOfSight() {
    return false;
}

bool backInSight() {
    // The window's own focus events say when it is back.
    return false;
}

void waitWhilePaused() {
    showBackBuffer();
    // Sleeps on the event queue; the loop takes the events.
    SDL_WaitEventTimeout(nullptr, 250);
}

bool toggleFullscreen() {
    SDL_Window* shown = sdlState().window;
    const bool full = (SDL_GetWindowFlags(shown) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(shown, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    sdlState().menu.fullscreenChanged(!full);
    return true;
}

void frameServices() {}

void settingsApplied(const Settings&) {}

void gamePlaying(bool) {}

void unseenFrame(uint64_t, uint64_t, bool) {}

void soundClosed() {}

uint32_t seed() {
    return static_cast<uint32_t>(SDL_GetPerformanceCounter() ^
                                 static_cast<uint64_t>(time(nullptr)));
}

void close() {
    dropEnlargedBackBuffer();
}

} // namespace window
