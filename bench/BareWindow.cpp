/*
 * Sets up an SDL renderer with a back buffer and draws recorded operations on it. With a window
 * the back buffer is a target texture: the constructor leaves drawing directed there, and present
 * switches to the window, copies the texture and switches back. Headless, the renderer draws
 * straight into a memory surface, so target switches and present do nothing. The pictures that
 * replay copies from are made at its first call.
 */
#include "bench/BareWindow.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Large enough for any picture of the game.
constexpr int kPictureSize = 1024;

// SDL_GetError gives the latest SDL message, so this belongs directly after the call that failed.
// The process ends here, without destructors for objects on the stack.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "duskmarrow-bench: %s (%s)\n", what, SDL_GetError());
    std::exit(1);
}

SDL_Texture* picture(SDL_Renderer* renderer, bool keyed) {
    std::vector<Uint32> pixels(static_cast<size_t>(kPictureSize) * kPictureSize);
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            // For x = 1, y = 0 the pixel is 0xFF070707. Larger products carry into the
            // neighbouring bytes, but the OR keeps alpha at 255.
            const Uint32 colour = 0xFF000000u | static_cast<Uint32>((x * 7) ^ (y * 13)) * 0x010101u;
            // Keyed pictures are a checkerboard of 4 by 4 cells: in the top row x = 0 to 3 gives 0
            // and is transparent, x = 4 to 7 gives 1 and is opaque.
            pixels[static_cast<size_t>(y) * kPictureSize + x] =
                keyed && ((x / 4 + y / 4) % 2 == 0) ? 0u : colour;
        }
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, kPictureSize, kPictureSize);
    if (texture == nullptr) fail("no picture could be made");
    // The pitch counts bytes: 1024 pixels of 4 bytes make 4096 a row.
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kPictureSize * 4);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture, keyed ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    return texture;
}

} // namespace

BareWindow::BareWindow(bool headless) : headless_(headless) {
    if (headless) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
        if (surface_ == nullptr) fail("no back buffer could be made");
        // The renderer draws into the surface without owning it, so the surface must outlive it.
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (renderer_ == nullptr) fail("no software renderer could be started");
    } else {
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) fail("no display");
        window_ =
            SDL_CreateWindow("Duskmarrow", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                             kHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window_ == nullptr) fail("no window");
        // The renderers the game tries, in its order: vsync first.
        renderer_ = SDL_CreateRenderer(window_, -1,
                                       SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                                           SDL_RENDERER_PRESENTVSYNC);
        // Each further attempt gives up one demand, first vsync and then acceleration; only a null
        // result leads to the next.
        if (renderer_ == nullptr) {
            renderer_ = SDL_CreateRenderer(window_, -1,
                                           SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        }
        if (renderer_ == nullptr) {
            renderer_ =
                SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        }
        if (renderer_ == nullptr) fail("no renderer");
        backBuffer_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, kWidth, kHeight);
        if (backBuffer_ == nullptr) fail("no back buffer");
        SDL_SetTextureBlendMode(backBuffer_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(backBuffer_, SDL_ScaleModeNearest);
        SDL_SetRenderTarget(renderer_, backBuffer_);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
}

BareWindow::~BareWindow() {
    // Textures go before the renderer that made them, and the renderer before the window or
    // surface it draws on. SDL_Quit comes last, and only in the mode that called SDL_Init.
    if (keyed_ != nullptr) SDL_DestroyTexture(keyed_);
    if (plain_ != nullptr) SDL_DestroyTexture(plain_);
    if (backBuffer_ != nullptr) SDL_DestroyTexture(backBuffer_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    if (!headless_) SDL_Quit();
}

void BareWindow::toWindow() {
    if (!headless_) SDL_SetRenderTarget(renderer_, nullptr);
}

void BareWindow::toBackBuffer() {
    if (!headless_) SDL_SetRenderTarget(renderer_, backBuffer_);
}

void BareWindow::present() {
    if (headless_) return;
    toWindow();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect whole{0, 0, kWidth, kHeight};
    SDL_RenderCopy(renderer_, backBuffer_, nullptr, &whole);
    SDL_RenderPresent(renderer_);
    toBackBuffer();
}

void BareWindow::replay(const Frame& frame) {
    // Both pictures are made together, so testing one is enough; a window that replays nothing
    // does without their memory.
    if (keyed_ == nullptr) {
        keyed_ = picture(renderer_, true);
        plain_ = picture(renderer_, false);
    }
    for (const Op& op : frame) {
        switch (op.kind) {
        case Op::Copy: {
            // Headless there is no back buffer texture, so a copy from it uses one of the two
            // pictures instead.
            SDL_Texture* texture = op.fromBackBuffer && backBuffer_ != nullptr ? backBuffer_
                                   : op.blended                                ? keyed_
                                                                               : plain_;
            const Uint8 mod = op.modulated ? 127 : 255;
            // Mods stay on a texture until changed, so 255 has to undo an earlier 127. The back
            // buffer is left out, because present copies it too and would show it darkened.
            if (texture != backBuffer_) {
                SDL_SetTextureColorMod(texture, mod, mod, mod);
                SDL_SetTextureAlphaMod(texture, mod);
            }
            const SDL_Rect source{0, 0, op.sourceW, op.sourceH};
            const SDL_Rect target{op.x, op.y, op.w, op.h};
            // The null centre turns the picture about the middle of its target box.
            if (op.flipped || op.angle != 0.0f) {
                SDL_RenderCopyEx(renderer_, texture, &source, &target, op.angle, nullptr,
                                 op.flipped ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
            } else {
                SDL_RenderCopy(renderer_, texture, &source, &target);
            }
            break;
        }
        case Op::Fill: {
            SDL_SetRenderDrawBlendMode(renderer_,
                                       op.blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 40, 80, 120, op.blended ? 127 : 255);
            const SDL_Rect box{op.x, op.y, op.w, op.h};
            SDL_RenderFillRect(renderer_, &box);
            break;
        }
        case Op::Clear:
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            break;
        case Op::ToBackBuffer:
            toBackBuffer();
            break;
        case Op::ToWindow:
            toWindow();
            break;
        // Target switches are operations of their own here, so this is the bare SDL call and not
        // present().
        case Op::Present:
            SDL_RenderPresent(renderer_);
            break;
        }
    }
}

} // namespace bench
