/*
 * Joins the menu to the game: key, pad and pointer input becomes menu commands, and what the menu
 * changes goes on to SDL, the sound, the pace, the ghost and the settings file. Opening the menu
 * pauses the game, and close() makes the game forget the presses still held, saves and lets it go
 * on. The menu works directly on settings_, which load() fills and applyToGame() hands out, so
 * load() has to come first for saved choices to count. The drawing side lays everything out in 640
 * x 480 game pixels scaled by the height of the picture, and draw() keeps that area so that
 * takesPointer() can find the line under a tap.
 */
#include "platform/sdl/MenuHost.h"

#include "platform/sdl/BoardEntry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/FontFinder.h"
#include "platform/GhostTrack.h"
#include "platform/Internal.h"
#include "platform/ReplayDeck.h"
#include "platform/State.h"
#include "platform/sdl/SdlState.h"
#include "platform/sdl/WindowBackEnd.h"

namespace {

// The game's colours for words on screen: bone white words, the chosen line
// in amber with the scarf's red mark, on a dark violet panel framed in the
// doors' stone.
constexpr SDL_Color kBone{236, 226, 200, 255};
constexpr SDL_Color kAmber{255, 176, 56, 255};
constexpr SDL_Color kScarf{214, 44, 52, 255};
constexpr SDL_Color kPanel{30, 14, 46, 208};
constexpr SDL_Color kStone{118, 98, 138, 255};
constexpr SDL_Color kGlow{232, 150, 60, 255};
constexpr SDL_Color kDim{84, 62, 104, 255};
constexpr SDL_Color kMuted{190, 176, 200, 255};
// A split ahead of the player's best, and behind it.
constexpr SDL_Color kAhead{120, 214, 140, 255};
constexpr SDL_Color kBehind{236, 96, 88, 255};

// Sizes in the game's 640 x 480 pixels, scaled with the picture.
constexpr int kPanelWidth = 440;
constexpr int kTitleSize = 24;
constexpr int kItemSize = 18;
constexpr int kMessageSize = 14;
constexpr int kRow = 30;
// The first line's top below the panel's, and how far above a line's text a
// tap still counts for it.
constexpr int kRowsTop = 64;
constexpr int kRowSlack = 4;
// Both columns are measured from the panel's left edge, not the picture's. With a panel 440 wide,
// values have 240 pixels to its right edge and a second column 130.
constexpr int kValueColumn = 200;
constexpr int kSecondColumn = 310;

// Shared by draw() and takesPointer(), so that taps land on the lines as drawn. The 44 below the
// rows hold the message line. Four rows give 64 + 120 + 44 = 228, and the centred panel then
// starts at (480 - 228) / 2 = 126.
int panelHeight(int rows) {
    return kRowsTop + rows * kRow + 44;
}

// Opaque colours are written without blending; the panel's alpha of 208 needs it to let the
// picture show through. The renderer keeps the blend mode and colour set here after the call.
void fill(SDL_Renderer* renderer, SDL_Color colour, int x, int y, int w, int h) {
    SDL_SetRenderDrawBlendMode(renderer,
                               colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
    const SDL_Rect box{x, y, w, h};
    SDL_RenderFillRect(renderer, &box);
}

// The key that stands for a menu command, if any: the arrows, Z and Enter,
// X and Escape.
bool commandOfKey(SDL_Scancode key, Menu::Command* command) {
    // For a key that stands for nothing, command is left unset, so callers may read it only after
    // a true answer.
    switch (key) {
    case SDL_SCANCODE_UP:
        *command = Menu::Command::Up;
        return true;
    case SDL_SCANCODE_DOWN:
        *command = Menu::Command::Down;
        return true;
    case SDL_SCANCODE_LEFT:
        *command = Menu::Command::Left;
        return true;
    case SDL_SCANCODE_RIGHT:
        *command = Menu::Command::Right;
        return true;
    case SDL_SCANCODE_Z:
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        *command = Menu::Command::Choose;
        return true;
    case SDL_SCANCODE_X:
    case SDL_SCANCODE_ESCAPE:
        *command = Menu::Command::Back;
        return true;
    default:
        return false;
    }
}

bool commandOfButton(int button, Menu::Command* command) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        *command = Menu::Command::Up;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        *command = Menu::Command::Down;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        *command = Menu::Command::Left;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        *command = Menu::Command::Right;
        return true;
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_START:
        *command = Menu::Command::Choose;
        return true;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
        *command = Menu::Command::Back;
        return true;
    default:
        return false;
    }
}

} // namespace

// The menu keeps references to this host and to settings_, so both see the same settings. A copied
// or moved host would leave its menu tied to the old object.
MenuHost::MenuHost() : menu_(*this, settings_) {}

MenuHost::~MenuHost() {
    dropFonts();
}

// Only fills settings_; nothing takes effect until applyToGame() runs.
void MenuHost::load() {
    bool found = false;
    settings_ = Settings::load(&found);
    if (!found) {
        // The keys of an older keys.conf carry over into the first settings file.
        const KeyBindings old = KeyBindings::load();
        // The cast takes an action's index in Settings as its value in KeyBindings::Action, so the
        // two must keep the same order.
        for (int a = 0; a < Settings::kActions; ++a)
            settings_.keys[a] = old.key(static_cast<KeyBindings::Action>(a));
    }
}

// applyGhost() comes before settingsApplied() because it can turn the ghost option off when the
// replay cannot be raced; the window side then gets the settings as they ended up.
void MenuHost::applyToGame() {
    platform::SdlState& sdl = platform::sdlState();
    sdl.bindings = KeyBindings(settings_.keys);
    sdl.pads.setButtons(settings_.buttons);
    setSoundBuses(Settings::stepGain(settings_.music), Settings::stepGain(settings_.effects));
    platform::applyPace(settings_.speed);
    applyGhost();
    window::settingsApplied(settings_);
}

// Describes the wanted ghost as a short text and compares it with the one last applied. This runs
// after every change of a setting, so without the comparison a step of the volume would load the
// replay again.
void MenuHost::applyGhost() {
    const std::string want = settings_.ghost == Settings::BestGhost  ? "best"
                             : settings_.ghost == Settings::RunGhost ? "run " + settings_.ghostRun
                                                                     : "off";
    if (ghostAppliedOnce_ && want == ghostApplied_) return;
    const bool first = !ghostAppliedOnce_;
    // Noted before the test for a pinned file: the next call with the same option then returns
    // early and leaves that file racing, while a changed option passes both tests, as first is
    // false by then.
    ghostApplied_ = want;
    ghostAppliedOnce_ = true;
    GhostTrack& ghost = GhostTrack::instance();
    // A file given to the program to race stays until the player changes the option.
    if (first && ghost.pinned()) return;
    if (settings_.ghost == Settings::NoGhost) {
        ghost.clear();
        return;
    }
    const std::string path =
        settings_.ghost == Settings::BestGhost ? ReplayDeck::bestRunReplay() : settings_.ghostRun;
    std::string error;
    if (ghost.choose(path, error)) return;
    std::fprintf(stderr, "duskmarrow: %s cannot be raced: %s; the ghost is off\n", path.c_str(),
                 error.c_str());
    // The option itself is turned off and "off" noted as applied, so the same bad file is not
    // tried again at the next change. The refresh makes an open menu show the new value.
    settings_.ghost = Settings::NoGhost;
    ghostApplied_ = "off";
    menu_.refresh();
}

// Only records a ghost chosen elsewhere and loads nothing. The text noted must be spelled exactly
// as applyGhost() builds it, or the next apply would choose the replay a second time. Choosing the
// best leaves the path of the last chosen run in place.
void MenuHost::raceChosen(const std::string& path, bool best) {
    settings_.ghost = best ? Settings::BestGhost : Settings::RunGhost;
    if (!best) settings_.ghostRun = path;
    ghostApplied_ = settings_.ghost == Settings::BestGhost ? "best" : "run " + settings_.ghostRun;
    ghostAppliedOnce_ = true;
}

void MenuHost::open(bool atTitle) {
    platform::setPausedByPlayer(true);
    menu_.open(atTitle);
}

// True means the key is used up and must not reach the game. A closed menu takes just Escape; an
// open one takes every key, even those without a meaning in it.
bool MenuHost::takesKey(SDL_Scancode key) {
    if (!menu_.isOpen()) {
        if (key != SDL_SCANCODE_ESCAPE) return false;
        open(platform::state().atTitle);
        return true;
    }
    // Asked before the key is read as a command, so that an arrow, Z or Escape can be bound or can
    // cancel while a control waits for its new key.
    if (menu_.keyPressed(key)) return true;
    Menu::Command command;
    if (commandOfKey(key, &command)) menu_.command(command);
    return true;
}

// A held key repeats moves and steps but not Choose or Back, so holding Escape does not run back
// through several pages. Nothing repeats while a control waits for its key.
void MenuHost::takesRepeat(SDL_Scancode key) {
    Menu::Command command;
    if (menu_.isOpen() && !menu_.waitingForControl() && commandOfKey(key, &command) &&
        command != Menu::Command::Choose && command != Menu::Command::Back)
        menu_.command(command);
}

bool MenuHost::takesButton(int button) {
    if (!menu_.isOpen()) {
        if (button != SDL_CONTROLLER_BUTTON_BACK) return false;
        open(platform::state().atTitle);
        return true;
    }
    if (menu_.buttonPressed(static_cast<SDL_GameControllerButton>(button))) return true;
    Menu::Command command;
    if (commandOfButton(button, &command)) menu_.command(command);
    return true;
}

// Takes over a change the window has already made, so it records the mode without setting it
// again.
void MenuHost::fullscreenChanged(bool fullscreen) {
    settings_.fullscreen = fullscreen;
    if (menu_.isOpen()) menu_.refresh();
}

void MenuHost::apply(const Settings& settings) {
    platform::SdlState& sdl = platform::sdlState();
    // The menu may pass settings_ itself, which needs no copy; any other object replaces it before
    // applyToGame() reads it.
    if (&settings != &settings_) settings_ = settings;
    applyToGame();
    if (sdl.window != nullptr) {
        // SDL_WINDOW_FULLSCREEN_DESKTOP includes the bit of plain fullscreen, so testing for any
        // common bit recognises both modes.
        const bool full = (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (full != settings_.fullscreen) {
            // The size is read while the window still has it, since in fullscreen SDL reports the
            // screen's size. save() leaves it alone in fullscreen, so a game ended there still
            // remembers its window.
            if (!full) {
                int w = 0, h = 0;
                SDL_GetWindowSize(sdl.window, &w, &h);
                settings_.windowWidth = w;
                settings_.windowHeight = h;
            }
            SDL_SetWindowFullscreen(sdl.window,
                                    settings_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        }
    }
}

void MenuHost::preview(bool music) {
    // The bright chime of the game's own sounds, at the bus's new level.
    previewSound("OK.mp3", music);
}

void MenuHost::close() {
    platform::SdlState& sdl = platform::sdlState();
    // The key or button that closed the menu is not a press in the game.
    std::fill(std::begin(sdl.latched), std::end(sdl.latched), false);
    int count = 0;
    // Every key down at this moment is marked as swallowed and every other mark is cleared, so a
    // key held through the menu does not act in the game. The pads' buttons and the touch controls
    // get the same treatment below.
    const Uint8* held = SDL_GetKeyboardState(&count);
    for (int k = 0; k < count && k < SDL_NUM_SCANCODES; ++k)
        sdl.swallowed[k] = held[k] != 0;
    sdl.pads.swallowHeld();
    std::copy(std::begin(sdl.touchHeld), std::end(sdl.touchHeld), std::begin(sdl.touchSwallowed));
    save();
    platform::setPausedByPlayer(false);
}

// Sets closed just as quit() does; titleAsked is what tells the two apart, so both flags are
// needed.
void MenuHost::backToTitle() {
    platform::state().titleAsked = true;
    platform::state().closed = true;
}

void MenuHost::quit() {
    platform::state().closed = true;
}

void MenuHost::save() {
    platform::SdlState& sdl = platform::sdlState();
    if (sdl.window != nullptr) {
        const bool full = (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        settings_.fullscreen = full;
        // A maximized window keeps the size and place saved earlier, so that these still describe
        // the window as it is when restored.
        if (!full && (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_MAXIMIZED) == 0) {
            SDL_GetWindowSize(sdl.window, &settings_.windowWidth, &settings_.windowHeight);
            SDL_GetWindowPosition(sdl.window, &settings_.windowX, &settings_.windowY);
            // The place of the frame the window manager draws around it, which
            // is where a window opened there is put: kept as the place, the
            // window does not creep by its title bar at every start.
            int top = 0, left = 0;
            // Anything but 0 means SDL could not tell the borders, and the position stays as read.
            // With the window at 100, 130 and borders of 8 at the left and 30 at the top, 92, 100
            // is kept.
            if (SDL_GetWindowBordersSize(sdl.window, &top, &left, nullptr, nullptr) == 0) {
                settings_.windowX -= left;
                settings_.windowY -= top;
            }
            settings_.placed = true;
        }
    }
    settings_.save();
}

// Has to run while the window and SDL_ttf are still up: save() reads the window's size and place,
// and the font can be closed only while its library runs. The pages are closed without going
// through close(), which would let the game go on.
void MenuHost::end() {
    save();
    menu_.closeAll();
    dropFonts();
}

// Keeps a single font at a single size. Asking for another size closes the one before, so a
// pointer from an earlier call must not be kept, and callers must not close it. After a failure
// the next call tries again.
TTF_Font* MenuHost::font(int pixels) {
    if (font_ != nullptr && fontPixels_ == pixels) return font_;
    dropFonts();
    if (!TTF_WasInit()) return nullptr;
    font_ = FontFinder::open(pixels);
    fontPixels_ = font_ != nullptr ? pixels : 0;
    return font_;
}

void MenuHost::dropFonts() {
    // After TTF_Quit the font can no longer be closed, so the pointer is merely forgotten. This
    // lets the destructor run late.
    if (font_ != nullptr && TTF_WasInit()) TTF_CloseFont(font_);
    font_ = nullptr;
    fontPixels_ = 0;
}

// Draws one line in a box of the given width starting at x. Centred words 200 wide in a box of 440
// start at x + 120; words 500 wide are squeezed to 440 at full height. Without a font, or on a
// failure of SDL, nothing is drawn.
void MenuHost::drawLine(SDL_Renderer* renderer, const std::string& text, int size, SDL_Color colour,
                        int x, int y, bool centred, int width) {
    if (text.empty()) return;
    TTF_Font* face = font(std::max(size, 8));
    if (face == nullptr) return;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(face, text.c_str(), colour);
    if (surface == nullptr) return;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (texture != nullptr) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        // Words too long for their place are narrowed to fit, not cut off.
        const int w = std::min(surface->w, width);
        const SDL_Rect target{centred ? x + (width - w) / 2 : x, y, w, surface->h};
        SDL_RenderCopy(renderer, texture, nullptr, &target);
        SDL_DestroyTexture(texture);
    }
    SDL_FreeSurface(surface);
}

void MenuHost::drawTimer(SDL_Renderer* renderer, const SDL_Rect& area) {
    const ReplayDeck& deck = ReplayDeck::instance();
    // Whenever the timer is not shown the flag falls, so the bests are read again when it next
    // appears and not on every frame in between.
    if (!settings_.timer || !deck.inGame() || area.h <= 0) {
        bestsRead_ = false;
        return;
    }
    const ReplayDeck::Run& run = deck.run();
    // The bests as they stood when this game began.
    if (!bestsRead_) {
        bests_ = ReplayDeck::bests();
        bestsRead_ = true;
    }
    const double scale = area.h / 480.0;
    // Turns game pixels into window pixels: in a picture 960 high the scale is 2 and a line of 20
    // takes 40.
    const auto px = [scale](double v) { return static_cast<int>(std::lround(v * scale)); };
    std::vector<std::pair<std::string, SDL_Color>> lines;
    lines.push_back({ReplayDeck::formatTime(run.frames), kBone});
    // A segment entered, or the finish, stays in view for three seconds.
    if (run.splits.size() > 1 || run.finished) {
        const ReplayDeck::Split& last = run.splits.back();
        // 180 frames are the three seconds at 60 frames a second. Once the run is finished the
        // count no longer matters and the last split stays in view.
        if (run.finished || run.frames - last.frames < 180) {
            // Ahead of the best (green) or behind it (red), in seconds.
            std::string line = last.segment + "  " + ReplayDeck::formatTime(last.frames);
            SDL_Color colour = kGlow;
            uint64_t best = 0;
            if (bests_.split(last.segment, best) && last.frames != best) {
                const bool ahead = last.frames < best;
                // The smaller is taken from the larger because these are unsigned and would wrap
                // below zero. A best of 1000 frames against 940 gives 60 frames ahead.
                const uint64_t by = ahead ? best - last.frames : last.frames - best;
                const std::string gap = ReplayDeck::formatTime(by);
                // Leaves out everything up to the first colon, so a text like 0:02.50 would become
                // 02.50. Without a colon, npos + 1 is 0 and the whole text stays.
                line += (ahead ? "  -" : "  +") + gap.substr(gap.find(':') + 1);
                colour = ahead ? kAhead : kBehind;
            }
            lines.push_back({line, colour});
            // The same against the ghost raced, when it entered the segment.
            uint64_t frame = 0, ghost = 0;
            if (deck.racing(frame) && GhostTrack::instance().split(last.segment, ghost)) {
                // A tie counts as ahead here and shows a gap of nothing in green, while a tie with
                // the best above adds no gap at all.
                const bool ahead = last.frames <= ghost;
                const uint64_t by = ahead ? ghost - last.frames : last.frames - ghost;
                const std::string gap = ReplayDeck::formatTime(by);
                lines.push_back(
                    {std::string("ghost  ") + (ahead ? "-" : "+") + gap.substr(gap.find(':') + 1),
                     ahead ? kAhead : kBehind});
            }
        }
    }
    if (run.practice) {
        lines.push_back({"practice", kMuted});
    } else if (run.speed < 100) {
        lines.push_back({"speed " + std::to_string(run.speed) + " %", kMuted});
    }
    const int width = px(196), line = px(20);
    const int x = area.x + area.w - width - px(6), y = area.y + px(6);
    // Three lines need 3 * 20 + 8 = 68 game pixels. The rule at the foot is at least one pixel
    // thick, so it does not vanish in a small picture.
    const int height = static_cast<int>(lines.size()) * line + px(8);
    fill(renderer, kPanel, x, y, width, height);
    fill(renderer, kStone, x, y + height - std::max(1, px(2)), width, std::max(1, px(2)));
    for (size_t i = 0; i < lines.size(); ++i)
        drawLine(renderer, lines[i].first, px(i == 0 ? 17 : 14), lines[i].second, x,
                 y + px(4) + static_cast<int>(i) * line, true, width);
}

void MenuHost::drawWatchBar(SDL_Renderer* renderer, const SDL_Rect& area) {
    const ReplayDeck& deck = ReplayDeck::instance();
    // A length of 0 must stop here, since along() divides by it.
    if (!deck.inGame() || !deck.playing() || deck.length() == 0 || area.h <= 0) return;
    const double scale = area.h / 480.0;
    const auto px = [scale](double v) { return static_cast<int>(std::lround(v * scale)); };
    // Places a frame along the bar; frames past the end stay at its right end. In a picture of 640
    // x 480, frame 900 of 3600 lies a quarter of the way along the 624 pixels, at 156.
    const auto along = [&](uint64_t frame) {
        return static_cast<int>(static_cast<double>(std::min(frame, deck.length())) /
                                static_cast<double>(deck.length()) * (area.w - px(16)));
    };
    const int x = area.x + px(8), height = std::max(2, px(4));
    const int y = area.y + area.h - px(8) - height;
    fill(renderer, kDim, x, y, area.w - px(16), height);
    // In the glow of the doors' arches: amber is the menu's own.
    fill(renderer, kGlow, x, y, along(deck.frame()), height);
    for (const ReplayDeck::Split& split : deck.run().splits)
        fill(renderer, kBone, x + along(split.frames), y - px(2), std::max(1, px(1)),
             height + px(4));
    const std::string time =
        ReplayDeck::formatTime(deck.frame()) + " / " + ReplayDeck::formatTime(deck.length());
    const int width = px(160);
    fill(renderer, kPanel, x, y - px(22), width, px(18));
    drawLine(renderer, time, px(13), kBone, x, y - px(21), true, width);
}

// While the menu is open every tap is used up, also beside the panel or between its parts, so that
// none reaches the game behind it.
bool MenuHost::takesPointer(int x, int y) {
    if (!menu_.isOpen()) return false;
    const SDL_Rect& area = shownIn_;
    // Before the first draw there is no area to measure against, so the tap is taken without
    // choosing anything.
    if (area.w <= 0 || area.h <= 0) return true;
    // Where the tap fell in the game's 640 x 480 pixels.
    const double gx = (x - area.x) * 480.0 / area.h;
    const double gy = (y - area.y) * 480.0 / area.h;
    const int rows = static_cast<int>(menu_.items().size());
    const int left = (640 - kPanelWidth) / 2;
    const int top = (480 - panelHeight(rows)) / 2;
    if (gx < left || gx >= left + kPanelWidth) return true;
    const int line = static_cast<int>(std::floor((gy - top - kRowsTop + kRowSlack) / kRow));
    if (line < 0 || line >= rows) return true;
    // On a line with a value to step, the value's left half steps down and
    // its right half up.
    const double valueLeft = left + kValueColumn;
    const double valueMiddle = (valueLeft + left + kPanelWidth) / 2;
    // In game pixels the panel runs from 100 to 540 and the values begin at 300, with their middle
    // at 420. Left of 300 the side is 0, from there to 420 it is -1, and beyond it +1.
    menu_.tap(line, gx < valueLeft ? 0 : gx < valueMiddle ? -1 : +1);
    return true;
}

void MenuHost::draw(SDL_Renderer* renderer, const SDL_Rect& area) {
    if (!menu_.isOpen()) return;
    // A send to the board that ended shows its outcome on the title's line.
    if (BoardEntry::outcomeChanged()) menu_.refresh();
    // Kept for takesPointer(), which has to measure taps against the picture as last drawn.
    shownIn_ = area;
    // One game pixel is this many window pixels.
    const double scale = area.h / 480.0;
    const auto px = [scale](double v) { return static_cast<int>(std::lround(v * scale)); };
    // Taken after the refresh above, which may change the number of lines and with it the panel's
    // height.
    const std::vector<Menu::Item>& items = menu_.items();
    const int rows = static_cast<int>(items.size());
    const int height = panelHeight(rows);
    const int left = (640 - kPanelWidth) / 2;
    const int top = (480 - height) / 2;
    const int x = area.x + px(left), y = area.y + px(top);
    const int w = px(kPanelWidth), h = px(height);
    const int edge = std::max(1, px(3));

    // The panel, framed like the doors' arches: a stone rim with a glowing
    // inner line, and a keystone over the title.
    fill(renderer, kPanel, x, y, w, h);
    fill(renderer, kStone, x, y, w, edge);
    fill(renderer, kStone, x, y + h - edge, w, edge);
    fill(renderer, kStone, x, y, edge, h);
    fill(renderer, kStone, x + w - edge, y, edge, h);
    const int glow = std::max(1, px(1));
    fill(renderer, kGlow, x + edge, y + edge, w - 2 * edge, glow);
    fill(renderer, kGlow, x + edge, y + h - edge - glow, w - 2 * edge, glow);
    fill(renderer, kStone, x + w / 2 - px(10), y - px(4), px(20), px(10));

    drawLine(renderer, menu_.title(), px(kTitleSize), kBone, x, y + px(16), true, w);
    const int textLeft = x + px(48);
    const int valueLeft = x + px(kValueColumn);
    for (int i = 0; i < rows; ++i) {
        const Menu::Item& item = items[static_cast<size_t>(i)];
        const int rowTop = y + px(kRowsTop + i * kRow);
        const bool chosen = i == menu_.cursor();
        if (chosen) {
            // The scarf's red mark: a small arrow head before the line.
            const int mid = rowTop + px(11);
            // Columns one window pixel wide, so the arrow has no gaps at any scale. At scale 1
            // they shrink from 16 pixels high at the left to 2 at the tip on the right.
            for (int j = 0; j < px(8); ++j)
                fill(renderer, kScarf, x + px(26) + j, mid - (px(8) - j), 1, 2 * (px(8) - j));
        }
        const SDL_Color colour = chosen ? kAmber : kBone;
        const bool valued = item.bar >= 0 || !item.value.empty();
        // A label with a value must end before the value column, which leaves it 200 - 48 - 8 =
        // 144 game pixels; without one it may use 384.
        drawLine(renderer, item.label, px(kItemSize), colour, textLeft, rowTop, false,
                 (valued ? valueLeft : x + w) - textLeft - px(8));
        if (item.bar >= 0) {
            const int block = px(14), gap = std::max(1, px(4));
            // Each step is drawn, the filled ones first, so a level of 0 still shows a full row of
            // dim blocks.
            for (int b = 0; b < Settings::kSteps; ++b) {
                fill(renderer, b < item.bar ? (chosen ? kAmber : kBone) : kDim,
                     valueLeft + b * (block + gap), rowTop + px(4), block, px(14));
            }
        } else if (!item.value.empty()) {
            const size_t tab = item.value.find('\t');
            const int second = x + px(kSecondColumn);
            // Without a tab, substr takes the whole value and it may run to the panel's edge, 228
            // game pixels; with one the first part gets 98, up to the second column.
            drawLine(renderer, item.value.substr(0, tab), px(kItemSize), colour, valueLeft, rowTop,
                     false, (tab == std::string::npos ? x + w : second) - valueLeft - px(12));
            if (tab != std::string::npos)
                drawLine(renderer, item.value.substr(tab + 1), px(kItemSize), colour, second,
                         rowTop, false, x + w - second - px(12));
        }
    }
    // The menu's own message comes first. While a control waits and there is no message the line
    // stays empty, since the usual keys do not move or choose then.
    const std::string hint = menu_.message().empty() ? (menu_.waitingForControl() ? ""
                                                        : platform::sdlState().lastInputTouch
                                                            ? "Tap a line to choose it"
                                                            : "Arrows move, Z chooses, X goes back")
                                                     : menu_.message();
    drawLine(renderer, hint, px(kMessageSize), menu_.message().empty() ? kMuted : kAmber, x,
             y + px(kRowsTop + rows * kRow + 12), true, w);
}

namespace platform {

// The one menu host lives inside the SDL state, so it lasts as long as that state does.
MenuHost& menuHost() {
    return sdlState().menu;
}

bool menuTakesButton(int button) {
    return menuHost().takesButton(button);
}

} // namespace platform
