// Pictures and drawing. Every picture is kept as two textures cut from the same
// pixels: one with the colour key that was in force when it was loaded turned
// transparent, one that draws every pixel. Frames cut from one file share them.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/DataPath.h"
#include "platform/Internal.h"
#include "platform/Platform.h"

namespace {

struct Sheet {
    SDL_Texture* keyed = nullptr;
    SDL_Texture* plain = nullptr;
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

struct Drawing {
    std::vector<std::unique_ptr<Sheet>> sheets;
    std::vector<Image> images;
    SDL_Color key{255, 0, 255, 255};
    int blendMode = 0;
    int blendValue = 255;
    SDL_Color brightness{255, 255, 255, 255};
};

// Never destroyed: textures go with platformEnd, never in a static destructor.
Drawing& drawing = *new Drawing;

// Loads a picture file into a new sheet; -1 (and one line on standard error)
// when it cannot be read.
int loadSheet(const char* path, int* width, int* height) {
    const std::string hostPath = datapath::hostPath(path);
    SDL_Surface* loaded = IMG_Load(hostPath.c_str());
    if (loaded == nullptr) {
        datapath::reportMissing(hostPath);
        return -1;
    }
    SDL_Surface* pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    SDL_Renderer* renderer = platform::state().renderer;
    if (pixels == nullptr || renderer == nullptr) {
        if (pixels != nullptr) SDL_FreeSurface(pixels);
        return -1;
    }

    auto sheet = std::make_unique<Sheet>();
    // The plain texture ignores any alpha in the file: it draws every pixel.
    SDL_LockSurface(pixels);
    const Uint32 keyColour = (static_cast<Uint32>(drawing.key.r) << 16) |
                             (static_cast<Uint32>(drawing.key.g) << 8) | drawing.key.b;
    std::vector<Uint32> opaque(static_cast<size_t>(pixels->w) * pixels->h);
    std::vector<Uint32> keyed(opaque.size());
    for (int y = 0; y < pixels->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(pixels->pixels) + static_cast<size_t>(y) * pixels->pitch);
        for (int x = 0; x < pixels->w; ++x) {
            const Uint32 argb = row[x];
            const size_t i = static_cast<size_t>(y) * pixels->w + x;
            opaque[i] = argb | 0xFF000000u;
            keyed[i] = (argb & 0xFFFFFFu) == keyColour ? 0u : argb;
        }
    }
    SDL_UnlockSurface(pixels);
    const int w = pixels->w;
    const int h = pixels->h;
    SDL_FreeSurface(pixels);

    sheet->plain =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    sheet->keyed =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (sheet->plain == nullptr || sheet->keyed == nullptr) return -1;
    SDL_UpdateTexture(sheet->plain, nullptr, opaque.data(), w * 4);
    SDL_UpdateTexture(sheet->keyed, nullptr, keyed.data(), w * 4);
    SDL_SetTextureScaleMode(sheet->plain, SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(sheet->keyed, SDL_ScaleModeNearest);
    drawing.sheets.push_back(std::move(sheet));
    *width = w;
    *height = h;
    return static_cast<int>(drawing.sheets.size()) - 1;
}

int addImage(int sheet, SDL_Rect source) {
    drawing.images.push_back(Image{sheet, source});
    return static_cast<int>(drawing.images.size()) - 1;
}

// The texture for one draw, with the blend mode, opacity and brightness of the
// moment applied; nullptr when the handle draws nothing.
SDL_Texture* prepare(int handle, int transparent, SDL_Rect* source) {
    if (handle < 0 || handle >= static_cast<int>(drawing.images.size())) return nullptr;
    const Image& image = drawing.images[handle];
    if (image.sheet < 0 || image.source.w <= 0 || image.source.h <= 0) return nullptr;
    const Sheet& sheet = *drawing.sheets[image.sheet];
    SDL_Texture* texture = transparent != 0 ? sheet.keyed : sheet.plain;
    const bool blended = drawing.blendMode == 1;
    SDL_SetTextureBlendMode(texture, (transparent != 0 || blended) ? SDL_BLENDMODE_BLEND
                                                                   : SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(texture, blended ? drawing.blendValue : 255);
    SDL_SetTextureColorMod(texture, drawing.brightness.r, drawing.brightness.g,
                           drawing.brightness.b);
    *source = image.source;
    return texture;
}

Uint8 channel(int value) {
    return static_cast<Uint8>(value < 0 ? 0 : value > 255 ? 255 : value);
}

} // namespace

namespace platform {

void drawingStart() {
    drawing.blendMode = 0;
    drawing.blendValue = 255;
    drawing.brightness = SDL_Color{255, 255, 255, 255};
}

void drawingStop() {
    drawing.sheets.clear();
    drawing.images.clear();
}

// Text uses the same blend mode and brightness as pictures.
void applyDrawState(SDL_Texture* texture, SDL_Color colour) {
    const bool blended = drawing.blendMode == 1;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(texture, blended ? drawing.blendValue : 255);
    SDL_SetTextureColorMod(texture, colour.r * drawing.brightness.r / 255,
                           colour.g * drawing.brightness.g / 255,
                           colour.b * drawing.brightness.b / 255);
}

} // namespace platform

void setTransparentColor(int r, int g, int b) {
    drawing.key = SDL_Color{channel(r), channel(g), channel(b), 255};
}

int loadImage(const char* path, int) {
    int width = 0;
    int height = 0;
    const int sheet = loadSheet(path, &width, &height);
    return addImage(sheet, SDL_Rect{0, 0, width, height});
}

int loadImageFrames(const char* path, int count, int columns, int rows, int frameWidth,
                    int frameHeight, int* handles, int) {
    int width = 0;
    int height = 0;
    const int sheet = loadSheet(path, &width, &height);
    // Frames are cut row by row from the top-left corner; a frame that reaches
    // past the picture keeps only the part that lies inside it.
    for (int i = 0; i < count; ++i) {
        SDL_Rect source{0, 0, 0, 0};
        if (sheet >= 0 && columns > 0 && i < columns * (rows > 0 ? rows : 1)) {
            const SDL_Rect frame{(i % columns) * frameWidth, (i / columns) * frameHeight,
                                 frameWidth, frameHeight};
            const SDL_Rect whole{0, 0, width, height};
            if (!SDL_IntersectRect(&frame, &whole, &source)) source = SDL_Rect{0, 0, 0, 0};
        }
        handles[i] = addImage(source.w > 0 ? sheet : -1, source);
    }
    return sheet >= 0 ? 0 : -1;
}

void drawImage(int x, int y, int handle, int transparent) {
    SDL_Rect source;
    SDL_Texture* texture = prepare(handle, transparent, &source);
    if (texture == nullptr) return;
    const SDL_Rect target{x, y, source.w, source.h};
    SDL_RenderCopy(platform::state().renderer, texture, &source, &target);
}

void drawImageMirrored(int x, int y, int handle, int transparent) {
    SDL_Rect source;
    SDL_Texture* texture = prepare(handle, transparent, &source);
    if (texture == nullptr) return;
    const SDL_Rect target{x, y, source.w, source.h};
    SDL_RenderCopyEx(platform::state().renderer, texture, &source, &target, 0.0, nullptr,
                     SDL_FLIP_HORIZONTAL);
}

void drawImageRotated(int cx, int cy, double scale, double angle, int handle, int transparent,
                      int mirror) {
    SDL_Rect source;
    SDL_Texture* texture = prepare(handle, transparent, &source);
    if (texture == nullptr) return;
    // Centred on (cx, cy); SDL turns positive angles clockwise on the screen,
    // and mirrors before it turns.
    const float w = static_cast<float>(source.w * scale);
    const float h = static_cast<float>(source.h * scale);
    const SDL_FRect target{static_cast<float>(cx) - w / 2, static_cast<float>(cy) - h / 2, w, h};
    SDL_RenderCopyExF(platform::state().renderer, texture, &source, &target, angle * 180.0 / M_PI,
                      nullptr, mirror != 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

void drawBox(int x1, int y1, int x2, int y2, unsigned color, int filled) {
    if (x2 <= x1 || y2 <= y1) return;
    SDL_Renderer* renderer = platform::state().renderer;
    if (renderer == nullptr) return;
    const int r = static_cast<int>((color >> 16) & 0xFF) * drawing.brightness.r / 255;
    const int g = static_cast<int>((color >> 8) & 0xFF) * drawing.brightness.g / 255;
    const int b = static_cast<int>(color & 0xFF) * drawing.brightness.b / 255;
    const bool blended = drawing.blendMode == 1;
    SDL_SetRenderDrawBlendMode(renderer, blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(r), static_cast<Uint8>(g),
                           static_cast<Uint8>(b), blended ? drawing.blendValue : 255);
    const SDL_Rect box{x1, y1, x2 - x1, y2 - y1};
    if (filled != 0) {
        SDL_RenderFillRect(renderer, &box);
    } else {
        SDL_RenderDrawRect(renderer, &box);
    }
}

void setBlendMode(int mode, int value) {
    drawing.blendMode = mode == 1 ? 1 : 0;
    drawing.blendValue = channel(value);
}

void setDrawBrightness(int r, int g, int b) {
    drawing.brightness = SDL_Color{channel(r), channel(g), channel(b), 255};
}

unsigned makeColor(int r, int g, int b) {
    return (static_cast<unsigned>(channel(r)) << 16) | (static_cast<unsigned>(channel(g)) << 8) |
           channel(b);
}
