// The menu's pages as a player moves through them: what each page lists, what
// choosing does, volumes stepped and heard, controls rebound, and entries
// added by other parts of the program.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "platform/sdl/Menu.h"

namespace {

using Command = Menu::Command;

// Records what the menu asked for.
struct Host : Menu::Host {
    int applied = 0;
    std::vector<bool> previews; // true: music
    int closed = 0, titles = 0, quits = 0;
    void apply(const Settings&) override { ++applied; }
    void preview(bool music) override { previews.push_back(music); }
    void close() override { ++closed; }
    void backToTitle() override { ++titles; }
    void quit() override { ++quits; }
};

std::vector<std::string> labels(const Menu& menu) {
    std::vector<std::string> out;
    for (const Menu::Item& item : menu.items())
        out.push_back(item.label);
    return out;
}

// Moves the cursor to the item with this label and chooses it.
void choose(Menu& menu, const std::string& label) {
    for (size_t i = 0; i < menu.items().size() && menu.items()[menu.cursor()].label != label; ++i)
        menu.command(Command::Down);
    ASSERT_EQ(menu.items()[menu.cursor()].label, label);
    menu.command(Command::Choose);
}

class MenuPages : public ::testing::Test {
  protected:
    Host host;
    Settings settings;
    Menu menu{host, settings};
};

TEST_F(MenuPages, TheFirstPageInTheGameAndOnTheTitle) {
    menu.open(false);
    EXPECT_EQ(labels(menu),
              (std::vector<std::string>{"Continue", "Options", "Back to the title", "Quit"}));
    EXPECT_EQ(menu.cursor(), 0);
    menu.command(Command::Up); // wraps round to the last
    EXPECT_EQ(menu.cursor(), 3);
    menu.open(true);
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Continue", "Options", "Quit"}));
    menu.command(Command::Choose);
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(host.closed, 1);
    menu.open(true);
    menu.command(Command::Back); // X or Escape leaves the menu as Continue does
    EXPECT_EQ(host.closed, 2);
    menu.open(true);
    choose(menu, "Quit");
    EXPECT_EQ(host.quits, 1);
}

// Back to the title asks once; "No" goes back to the first page.
TEST_F(MenuPages, BackToTheTitleAsksOnce) {
    menu.open(false);
    choose(menu, "Back to the title");
    EXPECT_EQ(host.titles, 0);
    EXPECT_EQ(menu.cursor(), 0) << "the cursor starts on \"No\"";
    menu.command(Command::Choose);
    EXPECT_EQ(labels(menu)[2], "Back to the title");
    EXPECT_EQ(host.titles, 0);
    menu.command(Command::Choose); // on it still
    menu.command(Command::Back);
    EXPECT_TRUE(menu.isOpen());
    choose(menu, "Back to the title");
    choose(menu, "Yes, back to the title");
    EXPECT_EQ(host.titles, 1);
    EXPECT_FALSE(menu.isOpen());
}

TEST_F(MenuPages, OptionsTakeEffectAtOnceAndVolumesAreHeard) {
    menu.open(false);
    choose(menu, "Options");
    ASSERT_EQ(labels(menu),
              (std::vector<std::string>{"Music", "Effects", "Display", "Picture", "Game speed",
                                        "Timer", "Controls", "Ghost", "Back"}));
    // Music down three steps: applied and heard each time, on the music bus.
    for (int i = 0; i < 3; ++i)
        menu.command(Command::Left);
    EXPECT_EQ(settings.music, 7);
    EXPECT_EQ(menu.items()[0].bar, 7);
    EXPECT_EQ(host.applied, 3);
    EXPECT_EQ(host.previews, (std::vector<bool>{true, true, true}));
    // Effects to silent, and no lower.
    menu.command(Command::Down);
    for (int i = 0; i < 12; ++i)
        menu.command(Command::Left);
    EXPECT_EQ(settings.effects, 0);
    EXPECT_EQ(host.previews.size(), 13u);
    EXPECT_FALSE(host.previews.back());
    menu.command(Command::Right);
    EXPECT_EQ(settings.effects, 1);
    // Display and picture switch either way.
    menu.command(Command::Down);
    menu.command(Command::Choose);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_EQ(menu.items()[2].value, "Fullscreen");
    menu.command(Command::Down);
    menu.command(Command::Right);
    EXPECT_TRUE(settings.sharp);
    EXPECT_EQ(menu.items()[3].value, "Sharp");
    EXPECT_EQ(menu.cursor(), 3) << "the cursor stays on the changed line";
    // The pace in steps of ten, from full down to half and round again.
    menu.command(Command::Down);
    menu.command(Command::Left);
    EXPECT_EQ(settings.speed, 90);
    EXPECT_EQ(menu.items()[4].value, "90 %");
    for (int i = 0; i < 4; ++i)
        menu.command(Command::Left);
    EXPECT_EQ(settings.speed, 50);
    menu.command(Command::Left);
    EXPECT_EQ(settings.speed, 100) << "below the slowest it wraps to full";
    menu.command(Command::Choose);
    EXPECT_EQ(settings.speed, 50) << "chosen at full it wraps to the slowest";
    menu.command(Command::Down);
    menu.command(Command::Choose);
    EXPECT_TRUE(settings.timer);
    menu.command(Command::Back);
    EXPECT_EQ(labels(menu)[0], "Continue");
    EXPECT_EQ(menu.cursor(), 1) << "back on Options";
}

// A tap on a line chooses it; on a line with a value, the value's halves
// step it down and up. The touch controls' size is offered only when asked.
TEST_F(MenuPages, TappedLinesAreChosenOrStepped) {
    menu.open(false);
    menu.tap(static_cast<int>(labels(menu).size()) - 3, 0); // Options
    ASSERT_EQ(menu.title(), "Options");
    const std::vector<std::string> options = labels(menu);
    EXPECT_EQ(std::count(options.begin(), options.end(), "Touch controls"), 0);
    menu.tap(0, -1);
    EXPECT_EQ(settings.music, 9);
    menu.tap(0, +1);
    EXPECT_EQ(settings.music, 10);
    menu.tap(2, 0);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_EQ(menu.cursor(), 2);
    menu.tap(99, 0); // below the last line: nothing
    EXPECT_EQ(menu.cursor(), 2);
    menu.command(Command::Back);
    menu.offerTouchSize(true);
    choose(menu, "Options");
    const std::vector<std::string> shown = labels(menu);
    const int touch =
        static_cast<int>(std::find(shown.begin(), shown.end(), "Touch controls") - shown.begin());
    ASSERT_LT(touch, static_cast<int>(shown.size()));
    EXPECT_EQ(menu.items()[static_cast<size_t>(touch)].value, "Medium");
    menu.tap(touch, +1);
    EXPECT_EQ(settings.touchSize, Settings::LargeTouch);
    menu.tap(touch, 0);
    EXPECT_EQ(settings.touchSize, Settings::SmallTouch) << "chosen, it goes round";
}

TEST_F(MenuPages, ControlsAreReboundByPressingTheNewKeyOrButton) {
    menu.open(false);
    choose(menu, "Options");
    choose(menu, "Controls");
    EXPECT_EQ(menu.items()[2].value, "Z\tA");
    choose(menu, "Jump");
    EXPECT_TRUE(menu.waitingForControl());
    menu.command(Command::Down); // no moving while it waits
    EXPECT_EQ(menu.cursor(), 2);
    EXPECT_TRUE(menu.keyPressed(SDL_SCANCODE_SPACE));
    EXPECT_EQ(settings.keys[Settings::Jump], SDL_SCANCODE_SPACE);
    EXPECT_EQ(menu.message(), "Jump is now Space");
    EXPECT_FALSE(menu.keyPressed(SDL_SCANCODE_Q)) << "no longer waiting";

    // A key in use is swapped, with a word on screen.
    menu.command(Command::Choose);
    menu.keyPressed(SDL_SCANCODE_X);
    EXPECT_EQ(settings.keys[Settings::Jump], SDL_SCANCODE_X);
    EXPECT_EQ(settings.keys[Settings::Shoot], SDL_SCANCODE_SPACE);
    EXPECT_EQ(menu.message(), "X was the shoot key: Shoot now has Space");

    // F11 is refused; Escape keeps the key as it was.
    menu.command(Command::Choose);
    menu.keyPressed(SDL_SCANCODE_F11);
    EXPECT_EQ(settings.keys[Settings::Jump], SDL_SCANCODE_X);
    EXPECT_NE(menu.message().find("F11 is kept for the full screen"), std::string::npos);
    menu.command(Command::Choose);
    menu.keyPressed(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(settings.keys[Settings::Jump], SDL_SCANCODE_X);
    EXPECT_TRUE(menu.isOpen());

    // The pad's buttons the same way; Back is kept for the menu.
    menu.command(Command::Choose);
    EXPECT_TRUE(menu.buttonPressed(SDL_CONTROLLER_BUTTON_Y));
    EXPECT_EQ(settings.buttons[Settings::Jump], SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(menu.items()[2].value, "X\tY");
    menu.command(Command::Choose);
    menu.buttonPressed(SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_EQ(settings.buttons[Settings::Jump], SDL_CONTROLLER_BUTTON_Y);

    choose(menu, "Reset to defaults");
    EXPECT_EQ(settings.format(), Settings().format());
}

// Entries of other parts of the program: on the title only, or in the game
// only, and in the menu they were added to alone.
TEST(MenuEntries, AddedEntriesShowWhereTheyBelongAndAct) {
    Host host;
    Settings settings;
    Menu menu(host, settings);
    int chosen = 0;
    menu.addEntry(Menu::Where::Title, "Extra", [&chosen](Menu& m) {
        ++chosen;
        m.closeAll();
    });
    menu.open(true);
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Continue", "Extra", "Options", "Quit"}));
    choose(menu, "Extra");
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(menu.isOpen());
    menu.open(false);
    EXPECT_EQ(labels(menu)[1], "Options");

    Menu other(host, settings);
    other.open(true);
    EXPECT_EQ(labels(other), (std::vector<std::string>{"Continue", "Options", "Quit"}));
}

} // namespace

namespace {

// The value shown on a line of the page.
std::string ghostLineValue(const Menu& menu, const std::string& label) {
    for (const Menu::Item& item : menu.items())
        if (item.label == label) return item.value;
    return "(no such line)";
}

} // namespace

// The ghost's option steps through off and the personal best, and the run
// last chosen from a list once there is one, by the date its name tells;
// each step is applied at once.
TEST_F(MenuPages, TheGhostStepsThroughOffTheBestAndTheRunChosen) {
    menu.open(true);
    choose(menu, "Options");
    for (int i = 0; i < 20 && menu.items()[menu.cursor()].label != "Ghost"; ++i)
        menu.command(Command::Down);
    ASSERT_EQ(menu.items()[menu.cursor()].label, "Ghost");
    EXPECT_EQ(ghostLineValue(menu, "Ghost"), "Off");
    const int applied = host.applied;
    menu.command(Command::Right);
    EXPECT_EQ(ghostLineValue(menu, "Ghost"), "Personal best");
    EXPECT_EQ(settings.ghost, Settings::BestGhost);
    EXPECT_EQ(host.applied, applied + 1);
    menu.command(Command::Right);
    EXPECT_EQ(ghostLineValue(menu, "Ghost"), "Off") << "no run chosen yet: off comes round again";

    settings.ghostRun = "/somewhere/replays/2026-12-15_18-14-38_2b.dmreplay";
    menu.refresh();
    menu.command(Command::Left);
    EXPECT_EQ(ghostLineValue(menu, "Ghost"), "Run of 2026-12-15 18:14");
    EXPECT_EQ(settings.ghost, Settings::RunGhost);
    menu.command(Command::Right);
    EXPECT_EQ(ghostLineValue(menu, "Ghost"), "Off");
}
