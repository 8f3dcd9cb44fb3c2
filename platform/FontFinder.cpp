#include "platform/FontFinder.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>

#include "platform/State.h"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <fontconfig/fontconfig.h>
#endif

namespace {

#if defined(_WIN32)

// The zip's fonts folder beside the program ("C:\Games\Duskmarrow\fonts\").
std::string fontsFolder() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) return "fonts\\";
    std::string folder = base;
    SDL_free(base);
    return folder + "fonts\\";
}

const char* const kFileNames[] = {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"};

#elif defined(__EMSCRIPTEN__)

// Packed with the page's data at the place a Debian system keeps it
// (platform/web/CMakeLists.txt).
const char* const kPageFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};

#else

// What fontconfig is asked for, best first; it answers with the system's own
// choice (a substitute when DejaVu is missing but another sans is there).
const char* const kPatterns[] = {"DejaVu Sans:bold", "DejaVu Sans"};

#endif

bool readable(const std::string& path) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == nullptr) return false;
    SDL_RWclose(file);
    return true;
}

void addOnce(std::vector<std::string>& files, const std::string& path) {
    for (const std::string& file : files) {
        if (file == path) return;
    }
    if (readable(path)) files.push_back(path);
}

} // namespace

std::vector<std::string> FontFinder::search() {
    std::vector<std::string> files;
#if defined(_WIN32)
    const std::string folder = fontsFolder();
    for (const char* name : kFileNames)
        addOnce(files, folder + name);
#elif defined(__EMSCRIPTEN__)
    for (const char* path : kPageFiles)
        addOnce(files, path);
#else
    // A configuration of our own, dropped at the end: nothing of fontconfig's
    // is left behind for the rest of the program.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return files;
    for (const char* name : kPatterns) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
        if (pattern == nullptr) continue;
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* file = nullptr;
        if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            addOnce(files, reinterpret_cast<const char*>(file));
        if (match != nullptr) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
#endif
    return files;
}

std::string FontFinder::whereLooked() {
#if defined(_WIN32)
    const std::string folder = fontsFolder();
    return "DejaVu Sans in " + folder.substr(0, folder.size() - 1);
#elif defined(__EMSCRIPTEN__)
    return std::string("DejaVu Sans in the page's files at ") + kPageFiles[0];
#else
    return "DejaVu Sans through fontconfig (in Debian: fonts-dejavu-core)";
#endif
}

_TTF_Font* FontFinder::open(int points) {
    platform::TextState& text = platform::state().text;
    if (!text.fontsSearched) {
        text.fontFiles = search();
        text.fontsSearched = true;
    }
    for (const std::string& file : text.fontFiles) {
        if (TTF_Font* font = TTF_OpenFont(file.c_str(), points)) return font;
    }
    return nullptr;
}

void FontFinder::reportNone() {
    platform::TextState& text = platform::state().text;
    if (text.reported) return;
    text.reported = true;
    const std::string said = "No font was found, so the game shows no words;";
    const std::string after = "it plays on without them.";
    const std::string where = "Looked for " + whereLooked() + ".";
    std::fprintf(stderr, "duskmarrow: %s %s %s\n", said.c_str(), after.c_str(), where.c_str());
    // Only a program with a window has somewhere to show the box (the headless
    // one never starts SDL's video). The box on X breaks lines only where told.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        const std::string box = said + "\n" + after + "\n" + where;
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Duskmarrow", box.c_str(), nullptr);
    }
}
