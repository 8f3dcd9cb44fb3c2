// The SDL calls below are renamed at link time (-Wl,--wrap): the platform's
// call of SDL_RenderCopy arrives at __wrap_SDL_RenderCopy, which notes it and
// passes it on to the real one (__real_SDL_RenderCopy).
#include "bench/Recorder.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/Internal.h"

extern "C" {
// With --wrap=SDL_X the linker sends calls of SDL_X to __wrap_SDL_X and resolves __real_SDL_X to
// SDL's own function. No header declares these names, so each signature must be kept equal to
// SDL's by hand, and they need C linkage to match.
int __real_SDL_RenderCopy(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
int __real_SDL_RenderCopyEx(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*, double,
                            const SDL_Point*, SDL_RendererFlip);
int __real_SDL_RenderCopyExF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*, double,
                             const SDL_FPoint*, SDL_RendererFlip);
int __real_SDL_RenderFillRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_RenderClear(SDL_Renderer*);
int __real_SDL_SetRenderTarget(SDL_Renderer*, SDL_Texture*);
void __real_SDL_RenderPresent(SDL_Renderer*);
const Uint8* __real_SDL_GetKeyboardState(int*);
Uint64 __real_SDL_GetPerformanceCounter(void);
}

namespace bench {

namespace {

// Shared by the setters below and the wrapped SDL calls. Nothing locks it, so both must run on the
// same thread.
struct RecorderState {
    bool recording = false;
    std::vector<Frame> frames;
    SDL_Texture* backBuffer = nullptr; // the texture the game draws into
    std::string renderer;
    bool onWindow = false;
    std::function<void()> presentHook;
    bool scripted = false;
    Uint8 keys[SDL_NUM_SCANCODES] = {};
    bool unpaced = false;
    int64_t frameClock = 0;
    Uint64 counterOffset = 0;
};

RecorderState& state() {
    // Allocated once and never deleted, so that SDL calls made while static objects are destroyed
    // at exit still find it.
    static RecorderState* instance = new RecorderState;
    return *instance;
}

Frame& current() {
    RecorderState& s = state();
    // The first op opens the first frame by itself; no endRecordedFrame is needed before it.
    if (s.frames.empty()) s.frames.emplace_back();
    return s.frames.back();
}

void noteRenderer(SDL_Renderer* renderer) {
    // Asked until one name is found; a failed query leaves the name empty, so the next noted copy
    // tries again.
    if (!state().renderer.empty()) return;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr) {
        state().renderer = info.name;
    }
}

// Gathers what SDL will use for this copy from the texture's present state, so it must run before
// that state changes. A negative w stands for a null target and is replaced by the renderer's
// whole output size.
Op copyOp(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source, int x, int y, int w,
          int h) {
    Op op;
    op.kind = Op::Copy;
    int width = 0;
    int height = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    op.sourceW = static_cast<int16_t>(source != nullptr ? source->w : width);
    op.sourceH = static_cast<int16_t>(source != nullptr ? source->h : height);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(texture, &mode);
    op.blended = mode != SDL_BLENDMODE_NONE;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);
    // The AND of the four is 255 only when each is 255; an alpha of 128 alone gives 128, which
    // counts as modulated.
    op.modulated = (r & g & b & a) != 255;
    op.fromBackBuffer = texture == state().backBuffer;
    noteRenderer(renderer);
    if (w < 0) SDL_GetRendererOutputSize(renderer, &w, &h);
    // Far off-screen positions are held within the range of int16_t: 40000 becomes 32000 instead
    // of wrapping to -25536.
    op.x = static_cast<int16_t>(std::clamp(x, -32000, 32000));
    op.y = static_cast<int16_t>(std::clamp(y, -32000, 32000));
    op.w = static_cast<int16_t>(w);
    op.h = static_cast<int16_t>(h);
    return op;
}

void note(const Op& op) {
    if (state().recording) current().push_back(op);
}

} // namespace

void setRecording(bool on) {
    // Frames already collected stay when this is turned off or on again.
    state().recording = on;
}

std::vector<Frame>& recordedFrames() {
    return state().frames;
}

void endRecordedFrame() {
    if (!state().recording) return;
    // A frame without ops still counts: the first call on an empty list leaves two frames, the
    // closed one and the open one.
    if (state().frames.empty()) state().frames.emplace_back();
    state().frames.emplace_back();
}

std::string rendererName() {
    return state().renderer.empty() ? "unknown" : state().renderer;
}

void setPresentHook(std::function<void()> hook) {
    state().presentHook = std::move(hook);
}

void setScriptedKey(int code, bool down) {
    // The few keys the bench's script uses, by DirectInput code.
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    switch (code) {
    case 0xCB:
        scancode = SDL_SCANCODE_LEFT;
        break;
    case 0xCD:
        scancode = SDL_SCANCODE_RIGHT;
        break;
    case 0xD0:
        scancode = SDL_SCANCODE_DOWN;
        break;
    case 0x2C:
        scancode = SDL_SCANCODE_Z;
        break;
    case 0x2D:
        scancode = SDL_SCANCODE_X;
        break;
    default:
        return;
    }
    // setScriptedKeys clears this table, so keys have to be pressed after it is called.
    state().keys[scancode] = down ? 1 : 0;
}

void setScriptedKeys(bool on) {
    state().scripted = on;
    std::memset(state().keys, 0, sizeof state().keys);
}

// The game's clock while unpaced: the frames shown at 60 a second.
static int64_t frameClockMilliseconds() {
    // Multiplying first keeps the fraction from being lost each frame: frame 3 gives 50 ms, not 3
    // * 16 = 48.
    return state().frameClock * 1000 / 60;
}

void setUnpaced(bool on) {
    state().unpaced = on;
    platform::setClockSource(on ? frameClockMilliseconds : platform::machineMilliseconds);
}

void setFrameClock(int64_t frames) {
    state().frameClock = frames;
}

} // namespace bench

using bench::Op;
using bench::state;

extern "C" {

int __wrap_SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                          const SDL_Rect* target) {
    // note() would drop the op anyway; testing here saves the texture queries in copyOp when not
    // recording.
    if (state().recording) {
        bench::note(target != nullptr ? bench::copyOp(renderer, texture, source, target->x,
                                                      target->y, target->w, target->h)
                                      : bench::copyOp(renderer, texture, source, 0, 0, -1, -1));
    }
    return __real_SDL_RenderCopy(renderer, texture, source, target);
}

int __wrap_SDL_RenderCopyEx(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                            const SDL_Rect* target, double angle, const SDL_Point* centre,
                            SDL_RendererFlip flip) {
    if (state().recording && target != nullptr) {
        Op op =
            bench::copyOp(renderer, texture, source, target->x, target->y, target->w, target->h);
        op.flipped = flip != SDL_FLIP_NONE;
        op.angle = static_cast<float>(angle);
        bench::note(op);
    }
    return __real_SDL_RenderCopyEx(renderer, texture, source, target, angle, centre, flip);
}

int __wrap_SDL_RenderCopyExF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                             const SDL_FRect* target, double angle, const SDL_FPoint* centre,
                             SDL_RendererFlip flip) {
    if (state().recording && target != nullptr) {
        // Op holds whole pixels, so fractions are cut toward zero (10.75 is noted as 10), while
        // SDL still gets the exact rectangle.
        Op op = bench::copyOp(renderer, texture, source, static_cast<int>(target->x),
                              static_cast<int>(target->y), static_cast<int>(target->w),
                              static_cast<int>(target->h));
        op.flipped = flip != SDL_FLIP_NONE;
        op.angle = static_cast<float>(angle);
        bench::note(op);
    }
    return __real_SDL_RenderCopyExF(renderer, texture, source, target, angle, centre, flip);
}

int __wrap_SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_Rect* box) {
    if (state().recording && box != nullptr) {
        Op op;
        op.kind = Op::Fill;
        // A fill has no texture; whether it blends depends on the renderer's draw blend mode.
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        SDL_GetRenderDrawBlendMode(renderer, &mode);
        op.blended = mode != SDL_BLENDMODE_NONE;
        op.x = static_cast<int16_t>(box->x);
        op.y = static_cast<int16_t>(box->y);
        op.w = static_cast<int16_t>(box->w);
        op.h = static_cast<int16_t>(box->h);
        bench::note(op);
    }
    return __real_SDL_RenderFillRect(renderer, box);
}

int __wrap_SDL_RenderClear(SDL_Renderer* renderer) {
    Op op;
    op.kind = Op::Clear;
    bench::note(op);
    return __real_SDL_RenderClear(renderer);
}

// The back buffer is remembered with recording off too, since copyOp compares later textures with
// it.
int __wrap_SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture) {
    // The first target the game sets is its back buffer.
    if (texture != nullptr && state().backBuffer == nullptr) state().backBuffer = texture;
    Op op;
    op.kind = texture == nullptr ? Op::ToWindow : Op::ToBackBuffer;
    bench::note(op);
    return __real_SDL_SetRenderTarget(renderer, texture);
}

void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
    Op op;
    op.kind = Op::Present;
    // Noted before the hook runs, so a hook that calls endRecordedFrame closes a frame that
    // already holds its present.
    bench::note(op);
    __real_SDL_RenderPresent(renderer);
    if (state().presentHook) {
        // The hook may replace or clear itself through setPresentHook; running a copy keeps the
        // function alive until it returns.
        std::function<void()> hook = state().presentHook;
        hook();
    }
}

const Uint8* __wrap_SDL_GetKeyboardState(int* count) {
    if (!state().scripted) return __real_SDL_GetKeyboardState(count);
    if (count != nullptr) *count = SDL_NUM_SCANCODES;
    // The table lives as long as the process, so a caller that keeps the pointer sees later
    // setScriptedKey calls.
    return state().keys;
}

// Unpaced: every reading is a second past the last, so the frame schedule
// always finds its tick gone by and never waits.
Uint64 __wrap_SDL_GetPerformanceCounter(void) {
    const Uint64 real = __real_SDL_GetPerformanceCounter();
    if (!state().unpaced) return real;
    // The extra seconds add up: the third unpaced reading is the real counter plus three times the
    // frequency.
    state().counterOffset += SDL_GetPerformanceFrequency();
    return real + state().counterOffset;
}

} // extern "C"
