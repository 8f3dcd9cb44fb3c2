// The menu's host in the window and on the page: it loads the player's
// settings, applies them (to the mixer, the window, the controls and the
// pace) and saves them when the menu closes and when the game ends; it opens
// the menu (Escape, a pad's Back button, the page's Menu control) over the
// held game, hands it keys, buttons and taps, and draws it over the dimmed
// frame in the window's own pixels (sharp at every enlargement).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/ReplayDeck.h"
#include "platform/Settings.h"
#include "platform/sdl/Menu.h"

class MenuHost : public Menu::Host {
  public:
    MenuHost();
    MenuHost(const MenuHost&) = delete;
    MenuHost& operator=(const MenuHost&) = delete;
    ~MenuHost() override;

    // Reads the settings file (an old keys.conf once, when there is none).
    void load();
    const Settings& settings() const { return settings_; }
    // Applies the settings to the mixer and the controls (the window takes
    // its own from settings() when it opens).
    void applyToGame();

    bool isOpen() const { return menu_.isOpen(); }
    // The menu itself, for other parts to add entries to.
    Menu& menu() { return menu_; }
    void open(bool atTitle);
    // A key or pad button, while the game may or may not be paused. True when
    // it was the menu's: it then never reaches the game.
    bool takesKey(SDL_Scancode key);
    bool takesButton(int button);
    // A tap or click at a place in the window's pixels, while the menu may
    // or may not be open: true when it was the menu's (it then chooses the
    // line under it).
    bool takesPointer(int x, int y);
    // A key held down repeats the arrows in the menu.
    void takesRepeat(SDL_Scancode key);
    // F11 or Alt+Enter switched the window.
    void fullscreenChanged(bool fullscreen);

    // Draws the menu over the picture's area of the window.
    void draw(SDL_Renderer* renderer, const SDL_Rect& area);
    // Draws the run's timer (when the player has it on) in the picture's top
    // right corner, over the picture and never into it: the time so far, the
    // last split for a few seconds after it, and the pace or practice when
    // the run cannot count as a best.
    void drawTimer(SDL_Renderer* renderer, const SDL_Rect& area);
    // While a replay is watched: a thin bar along the picture's bottom, how
    // far the replay has played and where each segment was entered, with the
    // time shown and the replay's length.
    void drawWatchBar(SDL_Renderer* renderer, const SDL_Rect& area);
    // A run chosen from a list to race (the personal best's with best): it
    // becomes the ghost of the options, kept in the settings.
    void raceChosen(const std::string& path, bool best);
    // Notes the window's size and place and writes the settings file.
    void save();
    // When the game ends: writes the settings, closes the menu (the window
    // may have been closed while it was open) and its fonts (the text library
    // stops with the game).
    void end();
    void dropFonts();

    // Menu::Host.
    void apply(const Settings& settings) override;
    void preview(bool music) override;
    void close() override;
    void backToTitle() override;
    void quit() override;

  private:
    TTF_Font* font(int pixels);
    // The ghost of the settings, chosen when it changed (not over a file
    // given to the program to race); one that cannot be raced turns it off.
    void applyGhost();
    std::string ghostApplied_;
    bool ghostAppliedOnce_ = false;
    void drawLine(SDL_Renderer* renderer, const std::string& text, int size, SDL_Color colour,
                  int x, int y, bool centred, int width);

    Settings settings_;
    Menu menu_;
    // The personal bests the timer compares with, read when a game begins.
    ReplayDeck::Bests bests_;
    bool bestsRead_ = false;
    // Where the menu was last shown, in the window's pixels.
    SDL_Rect shownIn_{0, 0, 0, 0};
    TTF_Font* font_ = nullptr;
    int fontPixels_ = 0;
};

namespace platform {
// The SDL back end's one menu (its state lives with the window's).
MenuHost& menuHost();
// A pad button went down: true when the menu took it (Back opens it).
bool menuTakesButton(int button);
} // namespace platform
