// The state the shared parts of the platform keep (drawing, text, sound,
// files, the clock, the data folder), with what every back end shares with
// them: the settings made before start-up, whether the platform is up, the
// renderer that draws into the back buffer, the close and pause flags, and the
// replays recorded and played.
// It all lives here, in one State that is never destroyed (its textures go
// with platformEnd, never in a static destructor). What only one back end
// needs lives with it (platform/sdl/SdlState.h,
// platform/headless/HeadlessState.h).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ReplayDeck.h"

struct _TTF_Font; // SDL_ttf's font

namespace platform {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The clock and the generator (Clock.cpp).
struct ClockState {
    // The clock a back end hands in; null for the machine's.
    int64_t (*source)() = nullptr;
    // The paced clock (pacedMilliseconds): the machine's clock at pace
    // percent since it stood at paceReading, at machine time paceSince.
    int pace = 100;
    int64_t paceSince = 0;
    int64_t paceReading = 0;
    // Time held while the game was paused, left out of nowMilliseconds; and
    // the reading it stands at while held.
    int64_t heldTotal = 0;
    bool held = false;
    int64_t heldAt = 0;
    // The generator behind randomInt, its seed and the numbers drawn since.
    std::mt19937 generator;
    uint32_t generatorSeed = std::mt19937::default_seed;
    uint64_t generatorDraws = 0;
    // The reading of the frame clock, and whether nowMilliseconds answers it.
    bool frameClock = false;
    int frameReading = 0;
};

// Where the game's data is read from (DataPath.cpp).
struct DataState {
    // The folder found by searching: "…/" above data/, or "" for the working
    // directory; and every folder tried.
    bool searched = false;
    bool found = false;
    std::string prefix;
    std::vector<std::string> tried;
    // The headless tools take data/ in the working directory first.
    bool workingDirectoryFirst = false;
    bool workingLooked = false;
    std::string workingPrefix;
    // The missing files named on standard error so far (each once).
    std::mutex reportLock;
    std::set<std::string> reported;
};

// Pictures (Drawing.cpp). A sheet is one file; an image a part of a sheet.
struct Sheet {
    SDL_Texture* keyed = nullptr; // key pixels with no alpha, every other pixel opaque
    SDL_Texture* plain = nullptr; // every pixel opaque; made only when needed
    bool keyPixels = false;       // whether any pixel had the key colour
    bool keyedTried = false;      // whether making `keyed` was tried already
    bool plainTried = false;      // whether making `plain` was tried already
    long keyColour = -1;          // the colour key in force when it was loaded
    std::string hostPath;         // where the picture was read from
    ~Sheet() {
        if (keyed != nullptr) SDL_DestroyTexture(keyed);
        if (plain != nullptr) SDL_DestroyTexture(plain);
    }
};

// A handle names a part of a sheet; a handle without a sheet draws nothing.
struct Image {
    int sheet = -1;
    SDL_Rect source{0, 0, 0, 0};
};

struct DrawingState {
    std::vector<std::unique_ptr<Sheet>> sheets;
    std::vector<Image> images;
    SDL_Color key{255, 0, 255, 255};
    int blendMode = 0;
    int blendValue = 255;
    SDL_Color brightness{255, 255, 255, 255};
};

// Text (Text.cpp): the font and the lines rendered lately.
struct TextLine {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    int lastDrawn = 0;
};

struct TextState {
    _TTF_Font* font = nullptr;
    std::unordered_map<std::string, TextLine> cache;
    int frame = 0;
    // The font files FontFinder found, looked up once a program.
    std::vector<std::string> fontFiles;
    bool fontsSearched = false;
    // The missing font was told (once a program).
    bool reported = false;
};

// Files (Files.cpp): each read whole when opened.
struct OpenFile {
    std::vector<unsigned char> bytes;
    long position = 0;
};

// The sound mixer (Audio.cpp), made by the first sound call or the mixer's
// start and deleted by audioShutdown.
struct Mixer;

// What the game is made of, as it described itself (describeGame).
struct GameDescription {
    int titleScene = -1;
    int endingScene = -1;
    // Every scene code that starts a segment, with its segment's name.
    std::vector<std::pair<int, std::string>> segmentScenes;
    // The segments' names in the order of play, each once.
    std::vector<std::string> segments;
    std::vector<std::string> mapFiles;
};

struct State {
    // Said once, as the program starts, by the game (kept across runs).
    GameDescription game;

    // Set before platformInit.
    bool windowed = true;
    std::string title = "Duskmarrow";

    // Up between platformInit and platformEnd.
    bool started = false;
    // Draws into the 640 x 480 back buffer; null while nothing may be drawn.
    SDL_Renderer* renderer = nullptr;
    // The renderer while drawing is switched off (setDrawing).
    SDL_Renderer* parkedRenderer = nullptr;
    // From the moment the window is closed (or a script closes it).
    bool closed = false;
    bool paused = false;
    // The title is showing (its menu has no "Back to the title").
    bool atTitle = false;
    // The player left the game for the title through the menu: the program
    // starts a fresh game once this one has ended.
    bool titleAsked = false;

    ClockState clock;
    DataState data;
    DrawingState drawing;
    TextState text;
    std::vector<OpenFile> files;
    Mixer* mixer = nullptr;
    // Every game recorded, and a replay played (ReplayDeck::instance()); put
    // back for a fresh run by resetRun.
    ReplayDeck replays;
    // Settings::save named a file it could not write (once a program).
    bool settingsUnwritableSaid = false;
};

State& state();

} // namespace platform
