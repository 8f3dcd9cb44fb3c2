/*
 * Keeps the menu's state: a stack of open pages and the lines of the top one. rebuild() makes
 * those lines afresh when a page opens or a setting changes, and a line carries functions for
 * being chosen and, if it has a value, for being stepped left or right. command() and tap() run
 * them; those that alter a setting write to settings_ and call changed(), which hands it to the
 * host. While an action waits for a new key or button, command() and tap() do nothing, and
 * keyPressed() and buttonPressed() take the input.
 */
#include "platform/sdl/Menu.h"

#include "platform/ReplayDeck.h"

#include <algorithm>

namespace {

// The ghost's value in the options: the run by the date its name tells.
std::string ghostName(const Settings& settings) {
    if (settings.ghost == Settings::BestGhost) return "Personal best";
    if (settings.ghost != Settings::RunGhost) return "Off";
    const std::string date = ReplayDeck::dateOfName(settings.ghostRun);
    return date.empty() ? "Chosen run" : "Run of " + date;
}

// Indexed by action, like settings_.keys and settings_.buttons.
const char* const kActionLabels[Settings::kActions] = {"Run left", "Run right", "Jump", "Shoot",
                                                       "Door"};

// A pad button as a player reads it on the pad.
std::string buttonName(SDL_GameControllerButton button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return "A";
    case SDL_CONTROLLER_BUTTON_B:
        return "B";
    case SDL_CONTROLLER_BUTTON_X:
        return "X";
    case SDL_CONTROLLER_BUTTON_Y:
        return "Y";
    case SDL_CONTROLLER_BUTTON_START:
        return "Start";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return "Left stick";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return "Right stick";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return "Left shoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return "Right shoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return "D-pad up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return "D-pad down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return "D-pad left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return "D-pad right";
    default: {
        const char* name = SDL_GameControllerGetStringForButton(button);
        return name != nullptr ? name : "?";
    }
    }
}

std::string keyName(SDL_Scancode key) {
    const char* name = SDL_GetScancodeName(key);
    // SDL returns an empty name for a scancode it has none for, and an empty value would look like
    // an unbound action.
    return name != nullptr && name[0] != '\0' ? name : "?";
}

} // namespace

void Menu::addEntry(Where where, const std::string& label,
                    const std::function<void(Menu&)>& action) {
    // The fixed text is wrapped in a function so that rebuild() can ask each entry for its label
    // in the same way. The entry shows from the next rebuild on.
    entries_.push_back({where, [label] { return label; }, action});
}

void Menu::addEntry(Where where, const std::function<std::string()>& label,
                    const std::function<void(Menu&)>& action) {
    entries_.push_back({where, label, action});
}

void Menu::openList(const std::string& title, const std::vector<Item>& items) {
    // This page carries its own title and lines, since rebuild() cannot make them from the
    // settings. items must hold at least one line, because the cursor moves modulo their number.
    pages_.push_back({Page::List, 0, title, items});
    message_.clear();
    rebuild();
}

Menu::Menu(Host& host, Settings& settings) : host_(host), settings_(settings) {}

// Starts again from the main page whatever was open before. atTitle picks that page's title and
// which added entries it shows.
void Menu::open(bool atTitle) {
    atTitle_ = atTitle;
    pages_.clear();
    message_.clear();
    waitingAction_ = -1;
    push(Page::Main);
}

// Does not tell the host: callers follow it with close(), quit() or backToTitle(), so that the
// host is called when the menu is already empty.
void Menu::closeAll() {
    pages_.clear();
    items_.clear();
    message_.clear();
    waitingAction_ = -1;
}

void Menu::push(Page page) {
    pages_.push_back({page, 0, {}, {}});
    message_.clear();
    rebuild();
}

// Needs an open page. Leaving the last one closes the menu, so Back on the main page does the same
// as Continue.
void Menu::pop() {
    message_.clear();
    waitingAction_ = -1;
    pages_.pop_back();
    if (pages_.empty()) {
        items_.clear();
        host_.close();
        return;
    }
    rebuild();
}

const std::string& Menu::title() const {
    return title_;
}

int Menu::cursor() const {
    return pages_.empty() ? 0 : pages_.back().cursor;
}

void Menu::changed(bool previewMusic, bool previewEffects) {
    // Applied before the previews, so that they are asked for with the new settings in force. The
    // rebuild comes last and shows the new values.
    host_.apply(settings_);
    if (previewMusic) host_.preview(true);
    if (previewEffects) host_.preview(false);
    rebuild();
}

void Menu::rebuild() {
    items_.clear();
    if (pages_.empty()) return;
    switch (pages_.back().page) {
    case Page::Main:
        title_ = atTitle_ ? "Duskmarrow" : "Paused";
        items_.push_back({"Continue", "", -1, [this] { closeAll(), host_.close(); }, nullptr});
        for (const Entry& entry : entries_) {
            // Title entries show only at the title, and the others only in a paused game.
            if ((entry.where == Where::Title) != atTitle_) continue;
            const std::string label = entry.label();
            // Labels are asked for at each rebuild, so an entry can hide itself for a while by
            // giving an empty one.
            if (label.empty()) continue;
            // The line keeps its own copy of the action and does not depend on entries_ staying as
            // it is.
            const auto action = entry.action;
            items_.push_back({label, "", -1, [this, action] { action(*this); }, nullptr});
        }
        items_.push_back({"Options", "", -1, [this] { push(Page::Options); }, nullptr});
        if (!atTitle_)
            items_.push_back(
                {"Back to the title", "", -1, [this] { push(Page::ConfirmTitle); }, nullptr});
        items_.push_back({"Quit", "", -1, [this] { closeAll(), host_.quit(); }, nullptr});
        break;
    case Page::List:
        title_ = pages_.back().listTitle;
        items_ = pages_.back().listItems;
        break;
    case Page::ConfirmTitle:
        title_ = "Leave this game for the title?";
        items_.push_back({"No, go on playing", "", -1, [this] { pop(); }, nullptr});
        items_.push_back({"Yes, back to the title", "", -1,
                          [this] { closeAll(), host_.backToTitle(); }, nullptr});
        break;
    case Page::Options: {
        title_ = "Options";
        // Makes the left and right step of one volume. value points into settings_, which
        // therefore has to outlive the lines.
        const auto volume = [this](int* value, bool music) {
            return [this, value, music](int by) {
                const int next = std::clamp(*value + by, 0, Settings::kSteps);
                // At either end the clamp gives the old value back, and nothing is applied or
                // previewed.
                if (next == *value) return;
                *value = next;
                changed(music, !music);
            };
        };
        // Makes choosing a line the same as one step to the right, for values whose step wraps
        // round by itself.
        const auto nudge = [](const std::function<void(int)>& step) {
            return [step] { step(+1); };
        };
        auto music = volume(&settings_.music, true);
        auto effects = volume(&settings_.effects, false);
        // Choosing a volume raises it a step, wrapping round from full to silent.
        items_.push_back({"Music", std::to_string(settings_.music), settings_.music,
                          [this] {
                              settings_.music =
                                  settings_.music == Settings::kSteps ? 0 : settings_.music + 1;
                              changed(true, false);
                          },
                          music});
        items_.push_back({"Effects", std::to_string(settings_.effects), settings_.effects,
                          [this] {
                              settings_.effects =
                                  settings_.effects == Settings::kSteps ? 0 : settings_.effects + 1;
                              changed(false, true);
                          },
                          effects});
        // With two states both directions do the same, so the step's sign is ignored.
        const auto display = [this](int) {
            settings_.fullscreen = !settings_.fullscreen;
            changed(false, false);
        };
        items_.push_back({"Display", settings_.fullscreen ? "Fullscreen" : "Window", -1,
                          nudge(display), display});
        const auto picture = [this](int) {
            settings_.sharp = !settings_.sharp;
            changed(false, false);
        };
        items_.push_back(
            {"Picture", settings_.sharp ? "Sharp" : "Fill", -1, nudge(picture), picture});
        // The pace wraps round from full to the slowest when chosen.
        const auto speed = [this](int by) {
            // Moves by ten: 90 goes to 100 or 80. The wrap tests compare for equality, so they
            // rely on the speed standing at a whole number of tens from both ends.
            int next = settings_.speed + 10 * by;
            if (by > 0 && settings_.speed == 100) next = Settings::kSlowestSpeed;
            if (by < 0 && settings_.speed == Settings::kSlowestSpeed) next = 100;
            settings_.speed = next;
            changed(false, false);
        };
        items_.push_back(
            {"Game speed", std::to_string(settings_.speed) + " %", -1, nudge(speed), speed});
        const auto timer = [this](int) {
            settings_.timer = !settings_.timer;
            changed(false, false);
        };
        items_.push_back({"Timer", settings_.timer ? "On" : "Off", -1, nudge(timer), timer});
        if (offerTouchSize_) {
            const auto touch = [this](int by) {
                // Adding 3 keeps the remainder from going negative: a step left from 0 gives (0 -
                // 1 + 3) % 3 = 2, Large.
                settings_.touchSize = (settings_.touchSize + by + 3) % 3;
                changed(false, false);
            };
            static const char* const kSizes[] = {"Small", "Medium", "Large"};
            items_.push_back(
                {"Touch controls", kSizes[settings_.touchSize], -1, nudge(touch), touch});
        }
        items_.push_back({"Controls", "", -1, [this] { push(Page::Controls); }, nullptr});
        // The ghost: off, the personal best, or the run last chosen from a list.
        const auto ghost = [this](int by) {
            // The third choice exists only while a run's name is kept. The double remainder brings
            // a step left from 0 round to the last choice: 2 of three, or 1 of two.
            const int choices = settings_.ghostRun.empty() ? 2 : 3;
            settings_.ghost = ((settings_.ghost + by) % choices + choices) % choices;
            changed(false, false);
        };
        items_.push_back({"Ghost", ghostName(settings_), -1, nudge(ghost), ghost});
        items_.push_back({"Back", "", -1, [this] { pop(); }, nullptr});
        break;
    }
    case Page::Controls:
        title_ = "Controls";
        for (int a = 0; a < Settings::kActions; ++a) {
            // The value holds both bindings with a tab between them, such as Z, a tab and A for
            // jump.
            items_.push_back({kActionLabels[a],
                              keyName(settings_.keys[a]) + "\t" + buttonName(settings_.buttons[a]),
                              -1,
                              [this, a] {
                                  // Starts the wait, which takes a key or a pad button, whichever
                                  // comes first. Only the message changes, so no rebuild is
                                  // needed.
                                  waitingAction_ = a;
                                  message_ = std::string("Press a key or a pad button for ") +
                                             kActionLabels[a] + " (Escape: keep it)";
                              },
                              nullptr});
        }
        items_.push_back({"Reset to defaults", "", -1,
                          [this] {
                              settings_.resetControls();
                              changed(false, false);
                              message_ = "The keys and buttons are back as they were";
                          },
                          nullptr});
        items_.push_back({"Back", "", -1, [this] { pop(); }, nullptr});
        break;
    }
    Open& top = pages_.back();
    // A page can come back with fewer lines, for example when an entry's label has turned empty: a
    // cursor at 5 with four lines left moves to 3.
    top.cursor = std::clamp(top.cursor, 0, static_cast<int>(items_.size()) - 1);
}

// Even Back is ignored during a wait; Escape or the pad's Back button ends it through keyPressed()
// or buttonPressed().
void Menu::command(Command command) {
    if (pages_.empty() || waitingAction_ >= 0) return;
    Open& top = pages_.back();
    const int count = static_cast<int>(items_.size());
    switch (command) {
    case Command::Up:
        // Adding count first keeps the result from going negative: with five lines, up from 0
        // gives (0 + 5 - 1) % 5 = 4, the last line.
        top.cursor = (top.cursor + count - 1) % count;
        break;
    case Command::Down:
        top.cursor = (top.cursor + 1) % count;
        break;
    case Command::Left:
    case Command::Right: {
        // Copied because a step usually ends in changed(), whose rebuild clears items_ and would
        // destroy the function while it runs.
        const Item item = items_[static_cast<size_t>(top.cursor)];
        if (item.step) item.step(command == Command::Left ? -1 : +1);
        break;
    }
    case Command::Choose: {
        // A copy: choosing may rebuild the list it came from.
        const Item item = items_[static_cast<size_t>(top.cursor)];
        if (item.choose) item.choose();
        break;
    }
    case Command::Back:
        pop();
        break;
    }
}

void Menu::tap(int line, int side) {
    if (pages_.empty() || waitingAction_ >= 0 || line < 0 ||
        line >= static_cast<int>(items_.size()))
        return;
    // The cursor moves first, since command() acts on the line under it.
    pages_.back().cursor = line;
    const bool steps = static_cast<bool>(items_[static_cast<size_t>(line)].step);
    // side is negative for left, positive for right and 0 for neither. A line without a step is
    // chosen wherever it is tapped.
    if (steps && side != 0) {
        command(side < 0 ? Command::Left : Command::Right);
    } else {
        command(Command::Choose);
    }
}

// The common end of keyPressed() and buttonPressed(): it stops the wait and words the result.
// other is read only after a swap and must then be a valid action.
void Menu::bound(int action, Settings::Bind result, int other, const std::string& name, bool pad) {
    const std::string what = pad ? "button" : "key";
    waitingAction_ = -1;
    // A refusal gives the host nothing to apply, so the page is only rebuilt.
    if (result == Settings::Bind::Refused) {
        message_ = name + " is kept for " +
                   (pad             ? std::string("the menu")
                    : name == "F11" ? "the full screen"
                                    : "the menu") +
                   "; " + kActionLabels[action] + " keeps its " + what;
        rebuild();
        return;
    }
    changed(false, false);
    if (result == Settings::Bind::Swapped) {
        // Read after the binding was made, so this is what the other action holds now, not what it
        // lost.
        const std::string given =
            pad ? buttonName(settings_.buttons[other]) : keyName(settings_.keys[other]);
        message_ = name + " was the " + Settings::actionName(other) + " " + what + ": " +
                   kActionLabels[other] + " now has " + given;
    } else {
        message_ = std::string(kActionLabels[action]) + " is now " + name;
    }
}

// True means the key was used up by the wait, even when it was refused or was Escape; false leaves
// it to the caller.
bool Menu::keyPressed(SDL_Scancode key) {
    if (waitingAction_ < 0) return false;
    const int action = waitingAction_;
    if (key == SDL_SCANCODE_ESCAPE) {
        waitingAction_ = -1;
        message_ = std::string(kActionLabels[action]) + " is left as it was";
        return true;
    }
    int other = -1;
    // bindKey() works on settings_ directly; the host hears of it only through bound().
    const Settings::Bind result = settings_.bindKey(action, key, &other);
    bound(action, result, other, keyName(key), false);
    return true;
}

bool Menu::buttonPressed(SDL_GameControllerButton button) {
    if (waitingAction_ < 0) return false;
    const int action = waitingAction_;
    // Back does on a pad what Escape does on the keyboard, so a wait can be ended from either
    // device.
    if (button == SDL_CONTROLLER_BUTTON_BACK) {
        waitingAction_ = -1;
        message_ = std::string(kActionLabels[action]) + " is left as it was";
        return true;
    }
    int other = -1;
    const Settings::Bind result = settings_.bindButton(action, button, &other);
    bound(action, result, other, buttonName(button), true);
    return true;
}
