// Pictures and drawing. A picture is read whole when it is loaded (so that a
// missing or damaged file is named at once and its size is known), but its
// texture is made when it is first drawn: a picture that a part of the game
// never shows (the ending in the first segment, the last boss on the title)
// takes no memory there. The texture is one for both ways of drawing: the
// pixels of the colour key that was in force when the picture was loaded have
// their alpha cleared (their colour stays). Drawn keyed it blends, so those
// pixels vanish; drawn plain it is copied without blending, so every pixel
// shows as it is in the file. Only a plain draw that blends (a fade) of a
// picture holding key pixels needs a second, opaque texture, also made when
// first asked for. Frames cut from one file share the textures.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/DataPath.h"
#include "platform/Internal.h"
#include "platform/Platform.h"

namespace {

using platform::Image;
using platform::Sheet;

// The drawing state, kept with the rest of the platform's (State.h).
platform::DrawingState& drawing = platform::state().drawing;

// A picture's pixels as 0xAARRGGBB, row after row.
struct Pixels {
    int w = 0;
    int h = 0;
    std::unique_ptr<Uint32[]> argb;
};

// One row of pixels of `Bytes` bytes, the red, green and blue bytes at the
// given places, into ARGB: the key colour (0xRRGGBB, or 0xFFFFFFFF for none)
// keeps its colour with alpha 0, every other pixel gets full alpha (alpha in
// the file is ignored: the game's pictures have none). Returns how many pixels
// had the key colour.
template <int Bytes>
int convertRow(const Uint8* from, int r, int g, int b, int width, Uint32 key, Uint32* to) {
    int keys = 0;
    for (int x = 0; x < width; ++x, from += Bytes) {
        const Uint32 rgb =
            (static_cast<Uint32>(from[r]) << 16) | (static_cast<Uint32>(from[g]) << 8) | from[b];
        const bool isKey = rgb == key;
        keys += isKey ? 1 : 0;
        to[x] = isKey ? rgb : rgb | 0xFF000000u;
    }
    return keys;
}

// The same for a surface with 8 bits a channel, 3 or 4 bytes a pixel; the
// usual 24-bit layouts get loops of their own, which the compiler makes fast.
int convertRow(const Uint8* from, const SDL_PixelFormat& format, int width, long keyColour,
               Uint32* to) {
    // Where each channel's byte lies in a pixel (read as little-endian).
    const int r = format.Rshift / 8;
    const int g = format.Gshift / 8;
    const int b = format.Bshift / 8;
    const Uint32 key = keyColour < 0 ? 0xFFFFFFFFu : static_cast<Uint32>(keyColour);
    if (format.BytesPerPixel == 4) return convertRow<4>(from, r, g, b, width, key, to);
    if (r == 2 && g == 1 && b == 0) return convertRow<3>(from, 2, 1, 0, width, key, to);
    if (r == 0 && g == 1 && b == 2) return convertRow<3>(from, 0, 1, 2, width, key, to);
    return convertRow<3>(from, r, g, b, width, key, to);
}

// Reads a picture file into ARGB pixels as convertRow makes them, straight
// from the decoded file (no zero-filled copy on the way); sets *keyFound when
// any pixel had the key colour. False when the file cannot be read.
bool readPixels(const std::string& hostPath, long keyColour, Pixels* out, bool* keyFound) {
    SDL_Surface* loaded = IMG_Load(hostPath.c_str());
    if (loaded == nullptr) return false;
    const SDL_PixelFormat* format = loaded->format;
    const bool direct =
        format->palette == nullptr && (format->BytesPerPixel == 3 || format->BytesPerPixel == 4) &&
        format->Rloss == 0 && format->Gloss == 0 && format->Bloss == 0 && format->Rshift % 8 == 0 &&
        format->Gshift % 8 == 0 && format->Bshift % 8 == 0;
    if (!direct) {
        // Palettes and other packings: SDL turns them into ARGB first.
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        loaded = converted;
        if (loaded == nullptr) return false;
    }
    out->w = loaded->w;
    out->h = loaded->h;
    out->argb.reset(new Uint32[static_cast<size_t>(loaded->w) * loaded->h]);
    int keys = 0;
    SDL_LockSurface(loaded);
    for (int y = 0; y < loaded->h; ++y) {
        const Uint8* row =
            static_cast<const Uint8*>(loaded->pixels) + static_cast<size_t>(y) * loaded->pitch;
        keys += convertRow(row, *loaded->format, loaded->w, keyColour,
                           out->argb.get() + static_cast<size_t>(y) * loaded->w);
    }
    SDL_UnlockSurface(loaded);
    SDL_FreeSurface(loaded);
    *keyFound = keys > 0;
    return true;
}

SDL_Texture* makeTexture(const Pixels& pixels) {
    SDL_Texture* texture = SDL_CreateTexture(platform::state().renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, pixels.w, pixels.h);
    if (texture == nullptr) return nullptr;
    SDL_UpdateTexture(texture, nullptr, pixels.argb.get(), pixels.w * 4);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}

// Loads a picture file into a new sheet (its texture comes with its first
// draw); -1 (and one line on standard error) when it cannot be read.
int loadSheet(const char* path, int* width, int* height) {
    auto sheet = std::make_unique<Sheet>();
    sheet->hostPath = datapath::hostPath(path);
    sheet->keyColour = (static_cast<long>(drawing.key.r) << 16) |
                       (static_cast<long>(drawing.key.g) << 8) | drawing.key.b;
    Pixels pixels;
    if (!readPixels(sheet->hostPath, sheet->keyColour, &pixels, &sheet->keyPixels)) {
        datapath::reportMissing(sheet->hostPath);
        return -1;
    }
    // Drawing switched off for now still keeps the picture for later.
    if (platform::state().renderer == nullptr && platform::state().parkedRenderer == nullptr)
        return -1;
    drawing.sheets.push_back(std::move(sheet));
    *width = pixels.w;
    *height = pixels.h;
    return static_cast<int>(drawing.sheets.size()) - 1;
}

// The sheet's texture, made from the file the first time it is drawn; nullptr
// when the file can no longer be read.
SDL_Texture* keyedTexture(Sheet& sheet) {
    // With no renderer (drawing switched off) nothing can be made yet.
    if (platform::state().renderer == nullptr) return nullptr;
    if (!sheet.keyedTried) {
        sheet.keyedTried = true;
        Pixels pixels;
        if (readPixels(sheet.hostPath, sheet.keyColour, &pixels, &sheet.keyPixels))
            sheet.keyed = makeTexture(pixels);
    }
    return sheet.keyed;
}

// The opaque texture of a sheet whose key pixels must show, made from the file
// the first time; nullptr when the file can no longer be read.
SDL_Texture* plainTexture(Sheet& sheet) {
    if (platform::state().renderer == nullptr) return nullptr;
    if (!sheet.plainTried) {
        sheet.plainTried = true;
        Pixels pixels;
        bool keyFound = false;
        if (readPixels(sheet.hostPath, -1, &pixels, &keyFound)) sheet.plain = makeTexture(pixels);
    }
    return sheet.plain;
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
    Sheet& sheet = *drawing.sheets[image.sheet];
    const bool blended = drawing.blendMode == 1;
    SDL_Texture* texture = keyedTexture(sheet);
    if (texture == nullptr) return nullptr;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    if (transparent == 0 && !blended) {
        // Copied as it is: the key pixels show in their own colour.
        mode = SDL_BLENDMODE_NONE;
    } else if (transparent == 0 && sheet.keyPixels) {
        // A fade of the whole picture, key pixels included.
        SDL_Texture* plain = plainTexture(sheet);
        if (plain != nullptr) texture = plain;
    }
    SDL_SetTextureBlendMode(texture, mode);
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
