// The menu the player opens with Escape (or a pad's Back button) over the
// held, dimmed frame: Continue, Options, Back to the title (asking once), Quit;
// on the title the same without "Back to the title". Options set the music and
// effects volumes, the window or fullscreen, the picture mode, the game's
// pace, the timer, the touch controls' size (on the page) and the keys and pad
// buttons of the five actions, each at once.
//
// The menu is a stack of pages, each a list of items with what choosing them
// does, so that other parts can add entries of their own (addEntry). It knows
// nothing of SDL's window: what it changes goes through its Host.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Settings.h"

class Menu {
  public:
    // What the player can do in a menu, from any keyboard or pad.
    enum class Command { Up, Down, Left, Right, Choose, Back };

    // What the menu changes outside itself.
    class Host {
      public:
        virtual ~Host() = default;
        // The settings changed: the volumes, the display and the controls are
        // applied at once.
        virtual void apply(const Settings& settings) = 0;
        // A short sound at the new level of the bus that was changed.
        virtual void preview(bool music) = 0;
        virtual void close() = 0;
        virtual void backToTitle() = 0;
        virtual void quit() = 0;
    };

    struct Item {
        std::string label;
        // The value column ("": none); a tab starts a second column.
        std::string value;
        int bar = -1;                  // a volume bar filled to this step (-1: none)
        std::function<void()> choose;  // Z or Enter
        std::function<void(int)> step; // Left or Right: -1 or +1
    };

    // An entry added to this menu's first page, before "Options": on the
    // title only, or in the game only. Its action gets the menu, to close it
    // or open a page.
    enum class Where { Title, Game };
    void addEntry(Where where, const std::string& label, const std::function<void(Menu&)>& action);
    // The same with a label found each time the page is shown: "" leaves the
    // entry out.
    void addEntry(Where where, const std::function<std::string()>& label,
                  const std::function<void(Menu&)>& action);

    // Opens a page of the caller's own items over the one shown (Back returns
    // to it), and says a line of words on the page shown.
    void openList(const std::string& title, const std::vector<Item>& items);
    void say(const std::string& words) { message_ = words; }
    // Closes every page and lets the game go on (an entry's action done).
    void leave() {
        closeAll();
        host_.close();
    }

    Menu(Host& host, Settings& settings);

    // Opens at its first page, on the title or over the game.
    void open(bool atTitle);
    bool isOpen() const { return !pages_.empty(); }
    void closeAll();
    // Shows the settings again after they changed outside the menu.
    void refresh() { rebuild(); }
    // Offers the size of the touch controls among the options (the page).
    void offerTouchSize(bool offer) { offerTouchSize_ = offer; }
    // A tap or click on a line of the page shown: it becomes the chosen line
    // and is chosen, or, on a line with a value to step (a volume, the pace),
    // side -1 or +1 steps it down or up.
    void tap(int line, int side);

    void command(Command command);
    // While a control waits for its new key or button: true when the key or
    // button was taken (bound, refused with a word, or a cancel).
    bool waitingForControl() const { return waitingAction_ >= 0; }
    bool keyPressed(SDL_Scancode key);
    bool buttonPressed(SDL_GameControllerButton button);

    // What to draw: the page's title, its items, the cursor and a line of
    // words (the outcome of the last binding, or what to press now).
    const std::string& title() const;
    const std::vector<Item>& items() const { return items_; }
    int cursor() const;
    const std::string& message() const { return message_; }

  private:
    enum class Page { Main, ConfirmTitle, Options, Controls, List };
    struct Entry {
        Where where;
        std::function<std::string()> label;
        std::function<void(Menu&)> action;
    };
    struct Open {
        Page page;
        int cursor;
        // A list's own title and items (one list may open another).
        std::string listTitle;
        std::vector<Item> listItems;
    };
    void push(Page page);
    void pop();
    void rebuild();
    void changed(bool previewMusic, bool previewEffects);
    void bound(int action, Settings::Bind result, int other, const std::string& name, bool pad);

    Host& host_;
    Settings& settings_;
    std::vector<Entry> entries_;
    bool atTitle_ = false;
    std::vector<Open> pages_;
    std::vector<Item> items_;
    std::string title_;
    std::string message_;
    int waitingAction_ = -1;
    bool offerTouchSize_ = false;
};
