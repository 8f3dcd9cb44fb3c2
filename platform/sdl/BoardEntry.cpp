#include "platform/sdl/BoardEntry.h"

#include "platform/PlayerFiles.h"
#include "platform/ReplayDeck.h"
#include "platform/Settings.h"
#include "platform/sdl/BoardSender.h"
#include "platform/sdl/Menu.h"

namespace {

struct Sending {
    std::unique_ptr<BoardSender> sender;
    // What was last shown: a send under way, and the last outcome.
    bool shownBusy = false;
    std::string shownOutcome;
};

Sending& sending() {
    static Sending one;
    return one;
}

// Whether the best run's kept replay holds a best run.
bool bestRunHeld() {
    const ReplayDeck::Bests best = ReplayDeck::bests();
    std::string why;
    return best.run != 0 && ReplayDeck::bestRunHolds(best, why);
}

} // namespace

void BoardEntry::add(Menu& menu, const Settings& settings) {
    Sending& one = sending();
    if (!one.sender) one.sender = BoardSender::make();
    if (!one.sender) return;
    const Settings* chosen = &settings;
    auto label = [chosen]() -> std::string {
        BoardSender& sender = *sending().sender;
        if (chosen->board.empty()) return "";
        if (sender.busy()) return "Sending the best run to the board...";
        if (!bestRunHeld()) return "";
        const std::string outcome = sender.outcome();
        return outcome.empty() ? "Send the best run to the board" : outcome;
    };
    auto action = [chosen](Menu& menu) {
        BoardSender& sender = *sending().sender;
        if (sender.busy()) return;
        std::string bytes;
        if (!PlayerFiles::readWhole(ReplayDeck::bestRunReplay(), bytes)) {
            menu.say("The best run's replay cannot be read.");
            return;
        }
        // The page is shown again on the next frame (outcomeChanged), not
        // here: the item being chosen is part of it.
        sender.start(chosen->board, chosen->boardNameOrLogin(), std::move(bytes));
    };
    menu.addEntry(Menu::Where::Title, label, action);
}

bool BoardEntry::outcomeChanged() {
    Sending& one = sending();
    if (!one.sender) return false;
    const bool busy = one.sender->busy();
    std::string outcome = one.sender->outcome();
    if (busy == one.shownBusy && outcome == one.shownOutcome) return false;
    one.shownBusy = busy;
    one.shownOutcome = std::move(outcome);
    return true;
}
