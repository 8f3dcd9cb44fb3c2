// The title menu's "Send the best run to the board": offered when the
// settings name a board ("board = URL"), a best run's kept replay holds it,
// and the build can send (BoardSender). Chosen, it sends that replay under
// the settings' board name (or the login name) while the menu goes on; the
// line then shows the outcome.
#pragma once

#include <memory>
#include <string>

class Menu;
struct Settings;
class BoardSender;

class BoardEntry {
  public:
    // Adds the entry to the menu; the settings are the menu's own, read when
    // the entry is shown and chosen.
    static void add(Menu& menu, const Settings& settings);
    // Once a frame while the menu is open: true when a send ended since the
    // last call, so that the page is shown again with its outcome.
    static bool outcomeChanged();
};
