// Text in the game's one font. Rendered lines are kept as textures and reused
// while they are drawn, so a status line costs one render, not one a frame.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "platform/FontFinder.h"
#include "platform/Internal.h"
#include "platform/Platform.h"

namespace {

// A bold sans at this size fills about 15 of the 16 pixels between status lines.
constexpr int kFontPoints = 12;
// A cached line not drawn for this many frames is dropped.
constexpr int kCacheFrames = 120;

using Line = platform::TextLine;

// The text state, kept with the rest of the platform's (State.h).
platform::TextState& text = platform::state().text;

void dropCache() {
    for (auto& entry : text.cache)
        SDL_DestroyTexture(entry.second.texture);
    text.cache.clear();
}

// The line rendered in white (its colour is applied when it is drawn).
const Line* lineFor(const std::string& line) {
    auto found = text.cache.find(line);
    if (found != text.cache.end()) {
        found->second.lastDrawn = text.frame;
        return &found->second;
    }
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(text.font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) return nullptr;
    Line rendered;
    rendered.texture = SDL_CreateTextureFromSurface(platform::state().renderer, surface);
    rendered.width = surface->w;
    rendered.height = surface->h;
    rendered.lastDrawn = text.frame;
    SDL_FreeSurface(surface);
    if (rendered.texture == nullptr) return nullptr;
    return &text.cache.emplace(line, rendered).first->second;
}

} // namespace

namespace platform {

void textStart() {
    if (TTF_Init() != 0) return;
    text.font = FontFinder::open(kFontPoints);
    if (text.font == nullptr) FontFinder::reportNone();
}

void textStop() {
    dropCache();
    if (text.font != nullptr) TTF_CloseFont(text.font);
    text.font = nullptr;
    if (TTF_WasInit()) TTF_Quit();
}

void textFrameDone() {
    ++text.frame;
    if (text.frame % 60 != 0) return;
    for (auto it = text.cache.begin(); it != text.cache.end();) {
        if (text.frame - it->second.lastDrawn > kCacheFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = text.cache.erase(it);
        } else {
            ++it;
        }
    }
}

void drawLabel(const char* word, const SDL_Rect& area) {
    if (text.font == nullptr || word == nullptr || word[0] == '\0') return;
    const Line* rendered = lineFor(word);
    if (rendered == nullptr || rendered->width <= 0 || rendered->height <= 0) return;
    SDL_SetTextureBlendMode(rendered->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(rendered->texture, 255);
    SDL_SetTextureColorMod(rendered->texture, 255, 255, 255);
    const double scale = std::min(static_cast<double>(area.w) / rendered->width,
                                  static_cast<double>(area.h) / rendered->height);
    const int w = static_cast<int>(rendered->width * scale);
    const int h = static_cast<int>(rendered->height * scale);
    const SDL_Rect target{area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
    SDL_RenderCopy(state().renderer, rendered->texture, nullptr, &target);
}

} // namespace platform

void drawText(int x, int y, const char* line, unsigned color, unsigned) {
    if (text.font == nullptr || line == nullptr || line[0] == '\0') return;
    const Line* rendered = lineFor(line);
    if (rendered == nullptr) return;
    platform::applyDrawState(rendered->texture, SDL_Color{static_cast<Uint8>((color >> 16) & 0xFF),
                                                          static_cast<Uint8>((color >> 8) & 0xFF),
                                                          static_cast<Uint8>(color & 0xFF), 255});
    const SDL_Rect target{x, y, rendered->width, rendered->height};
    SDL_RenderCopy(platform::state().renderer, rendered->texture, nullptr, &target);
}

void drawFormattedText(int x, int y, unsigned color, const char* format, ...) {
    char buffer[2048];
    va_list values;
    va_start(values, format);
    std::vsnprintf(buffer, sizeof buffer, format, values);
    va_end(values);
    drawText(x, y, buffer, color, 0);
}
