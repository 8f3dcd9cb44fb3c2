// The title menu's entries for replays and the game to continue: "Continue
// from 2b" when a game was left midway, and "Replays", a page listing the kept
// replays (date, segment reached, length), one of which plays when chosen.
#pragma once

class Menu;

class ReplayEntries {
  public:
    // Adds the entries to the menu.
    static void add(Menu& menu);
};
