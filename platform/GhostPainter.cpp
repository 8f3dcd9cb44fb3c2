/*
 * Paints one picture of the game as a tinted, translucent silhouette on the renderer. A picture
 * handle leads to an image, the image to its sheet, and the sheet to a tinted texture that is
 * built from the sheet's file on first use and then kept in the sheet. Later draws only copy out
 * of that texture, so the work on the pixels is done once per sheet.
 */
#include "platform/GhostPainter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <vector>

#include "platform/State.h"

namespace {

// The sheet's picture with every pixel but the key colour's in the ghost's
// tint, darker where the picture is dark (the wanderer is mostly black, so a
// plain colour modulation would leave it black); nullptr when it cannot be read.
SDL_Texture* ghostTexture(platform::Sheet& sheet) {
    SDL_Renderer* renderer = platform::state().renderer;
    if (renderer == nullptr) return nullptr;
    // One try per sheet: the flag is set before the load, so a file that fails is not read again
    // at every frame. A missing renderer returns earlier and does not use up the try.
    if (sheet.ghostTried) return sheet.ghost;
    sheet.ghostTried = true;
    SDL_Surface* loaded = IMG_Load(sheet.hostPath.c_str());
    if (loaded == nullptr) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (argb == nullptr) return nullptr;
    std::vector<Uint32> pixels(static_cast<size_t>(argb->w) * argb->h);
    SDL_LockSurface(argb);
    for (int row = 0; row < argb->h; ++row) {
        // Rows are stepped by the pitch, in bytes, since a surface may pad them; the copy is
        // packed, hence the w * 4 given to SDL_UpdateTexture.
        const Uint32* from = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(argb->pixels) + row * argb->pitch);
        for (int col = 0; col < argb->w; ++col) {
            const Uint32 rgb = from[col] & 0xFFFFFFu;
            Uint32& to = pixels[static_cast<size_t>(row) * argb->w + col];
            if (sheet.keyColour >= 0 && rgb == static_cast<Uint32>(sheet.keyColour)) {
                to = 0;
                continue;
            }
            const int light = ((rgb >> 16 & 0xFF) * 3 + (rgb >> 8 & 0xFF) * 6 + (rgb & 0xFF)) / 10;
            // The scale runs from 170 for black to 255 for white, so black becomes 80, 93, 153 and
            // white the full tint 120, 140, 230.
            const int scale = 170 + light * 85 / 255;
            to = 0xFF000000u | static_cast<Uint32>(GhostPainter::kRed * scale / 255) << 16 |
                 static_cast<Uint32>(GhostPainter::kGreen * scale / 255) << 8 |
                 static_cast<Uint32>(GhostPainter::kBlue * scale / 255);
        }
    }
    SDL_UnlockSurface(argb);
    sheet.ghost = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                    argb->w, argb->h);
    if (sheet.ghost != nullptr) {
        SDL_UpdateTexture(sheet.ghost, nullptr, pixels.data(), argb->w * 4);
        SDL_SetTextureScaleMode(sheet.ghost, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(sheet.ghost, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(sheet.ghost, GhostPainter::kOpacity);
    }
    SDL_FreeSurface(argb);
    return sheet.ghost;
}

} // namespace

void GhostPainter::paint(int picture, int x, int y) {
    platform::DrawingState& drawing = platform::state().drawing;
    if (picture < 0 || picture >= static_cast<int>(drawing.images.size())) return;
    const platform::Image& image = drawing.images[picture];
    if (image.sheet < 0 || image.source.w <= 0 || image.source.h <= 0) return;
    SDL_Texture* texture = ghostTexture(*drawing.sheets[image.sheet]);
    if (texture == nullptr) return;
    const SDL_Rect to{x, y, image.source.w, image.source.h};
    SDL_RenderCopy(platform::state().renderer, texture, &image.source, &to);
}
