// The SDL back end's window and frame: start-up and shutdown, the window's
// messages, fullscreen, the pause, showing the back buffer and the fixed 60
// frames-per-second schedule.
#include <SDL.h>
#include <SDL_image.h>
#ifndef _WIN32
#include <dlfcn.h>
#endif
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "platform/AudioDevice.h"
#include "platform/DataPath.h"
#include "platform/FramePacer.h"
#include "platform/Internal.h"
#include "platform/Platform.h"
#include "platform/ReplayDeck.h"
#include "platform/sdl/ReplayEntries.h"
#include "platform/sdl/SdlState.h"
#include "platform/sdl/WindowPicture.h"

namespace platform {

SdlState& sdlState() {
    static SdlState instance;
    return instance;
}

} // namespace platform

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

void toggleFullscreen() {
    SDL_Window* window = sdlState().window;
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    sdlState().menu.fullscreenChanged(!full);
}

void handleEvent(const SDL_Event& event) {
    platform::State& s = state();
    platform::SdlState& sdl = sdlState();
    if (sdl.pads.handle(event)) return;
    switch (event.type) {
    case SDL_QUIT:
        s.closed = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            s.closed = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            // In the background the game pauses, and goes on when it is back.
            platform::loseFocus();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            platform::gainFocus();
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        // A key held down moves through the menu; the game sees only presses.
        if (event.key.repeat) {
            sdl.menu.takesRepeat(event.key.keysym.scancode);
            break;
        }
        if (event.key.keysym.scancode == SDL_SCANCODE_F11 ||
            ((event.key.keysym.scancode == SDL_SCANCODE_RETURN ||
              event.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
             (event.key.keysym.mod & KMOD_ALT) != 0)) {
            toggleFullscreen();
            break;
        }
        // Escape opens the menu; while it is open every key is the menu's.
        if (sdl.menu.takesKey(event.key.keysym.scancode)) break;
        platform::latchKey(event.key.keysym.scancode);
        break;
    default:
        break;
    }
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

void startWindow() {
    platform::State& s = state();
    platform::SdlState& sdl = sdlState();
    datapath::requireGameData();
    sdl.menu.load();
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

namespace {

// Any key but Escape (which pauses) held down.
bool anyKeyHeld() {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    for (int scancode = 0; scancode < count; ++scancode) {
        if (keys[scancode] != 0 && scancode != SDL_SCANCODE_ESCAPE) return true;
    }
    return false;
}

} // namespace

int platformInit() {
    platform::State& s = state();
    if (s.started) return 0;
    s.closed = false;
    s.paused = false;
    s.titleAsked = false;
    sdlState().focused = true;
    sdlState().pausedByFocus = false;
    sdlState().readSincePump = true;
    platform::dropLatchedKeys();
    // A fresh game after "Back to the title" keeps the window it had.
    if (sdlState().window == nullptr) startWindow();
    platform::setClockSource(platform::machineMilliseconds);
    // Every run differs: the generator is seeded from the clock.
    platform::seedGenerator(
        static_cast<uint32_t>(SDL_GetPerformanceCounter() ^ static_cast<uint64_t>(time(nullptr))));
    platform::startServices();
    audioStartDevice();
    sdlState().menu.applyToGame();
    if (!sdlState().replayEntriesAdded) {
        ReplayEntries::add(sdlState().menu.menu());
        sdlState().replayEntriesAdded = true;
    }
    // The clock is read once a frame, and every game is recorded and kept.
    platform::setFrameClock(true);
    ReplayDeck::instance().reset(true);
    s.started = true;
    sdlState().pacer->restart();
    return 0;
}

int processMessages() {
    platform::State& s = state();
    if (!s.started) return s.closed ? -1 : 0;
    // A tap between two readings of the keyboard is kept for the next reading;
    // messages pumped with no reading after them (the game pumps them through
    // its wipes without reading the keyboard) drop what they kept, so that a
    // tap during a wipe is not seen afterwards as a fresh press.
    platform::SdlState& sdl = sdlState();
    if (!sdl.readSincePump) platform::dropLatchedKeys();
    sdl.readSincePump = false;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handleEvent(event);
    // While paused the frame is held here, shown dimmed, sleeping on the
    // event queue until the game goes on or the window is closed.
    bool waited = false;
    while (!s.closed && s.paused) {
        showBackBuffer();
        if (SDL_WaitEventTimeout(&event, 250)) {
            handleEvent(event);
            while (SDL_PollEvent(&event))
                handleEvent(event);
        }
        waited = true;
    }
    if (waited) {
        // Taps made while paused are not seen; keys still held are.
        platform::dropLatchedKeys();
        if (sdl.pacer) sdl.pacer->restart();
    }
    return ReplayDeck::instance().messagesRead(s.closed);
}

void presentFrame() {
    platform::State& s = state();
    if (!s.started) return;
    platform::textFrameDone();
    // A replay is watched four times as fast while a key is held: only every
    // fourth frame is shown and waited for.
    platform::SdlState& sdl = sdlState();
    FramePacer& pacer = *sdl.pacer;
    const bool fast = ReplayDeck::instance().playing() && anyKeyHeld();
    int& fastFrames = sdl.fastFrames;
    if (!fast || ++fastFrames % std::max(sdl.fastFactor, 1) == 0) pacer.frameDone();
    if (!fast && fastFrames != 0) {
        fastFrames = 0;
        pacer.restart();
    }
    platform::takeClockReading();
    ReplayDeck::instance().frameShown();
}

void platformEnd() {
    platform::State& s = state();
    if (!s.started) return;
    platform::SdlState& sdl = sdlState();
    // The settings are written when the game ends, whichever way it ends.
    sdl.menu.end();
    platform::setPausedByPlayer(false);
    audioShutdown();
    platform::stopServices();
    std::fill(std::begin(sdl.latched), std::end(sdl.latched), false);
    std::fill(std::begin(sdl.swallowed), std::end(sdl.swallowed), false);
    if (s.titleAsked) {
        // Back to the title: the window, its renderer and the pads stay for
        // the fresh game.
        s.started = false;
        return;
    }
    sdl.pads.closeAll();
    dropEnlargedBackBuffer();
    sdl.pacer.reset();
    if (sdl.backBuffer != nullptr) SDL_DestroyTexture(sdl.backBuffer);
    if (s.renderer != nullptr) SDL_DestroyRenderer(s.renderer);
    if (sdl.window != nullptr) SDL_DestroyWindow(sdl.window);
    sdl.backBuffer = nullptr;
    s.renderer = nullptr;
    sdl.window = nullptr;
    IMG_Quit();
    SDL_Quit();
    s.started = false;
}
