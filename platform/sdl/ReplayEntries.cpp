#include "platform/sdl/ReplayEntries.h"

#include <string>
#include <vector>

#include "platform/GhostTrack.h"
#include "platform/ReplayDeck.h"
#include "platform/sdl/Menu.h"
#include "platform/sdl/MenuHost.h"

namespace {

// "Continue from 2b", or "" (no entry) when there is no game to continue.
std::string continueLabel() {
    ReplayDeck::Start start;
    if (!ReplayDeck::readContinue(start)) return "";
    return "Continue from " + ReplayDeck::segmentName(start.scene);
}

void continueGame(Menu& menu) {
    if (!ReplayDeck::instance().continueGame()) {
        menu.say("There is no game to continue.");
        return;
    }
    // The title ends, and the game starts at the segment's entry.
    menu.leave();
}

// A new game at once, raced against a kept run, which becomes the ghost of
// the options.
void raceRun(Menu& menu, const std::string& path, bool best) {
    std::string error;
    if (!GhostTrack::instance().choose(path, error)) {
        menu.say(error);
        return;
    }
    platform::menuHost().raceChosen(path, best);
    ReplayDeck::instance().startNewGame();
    menu.leave();
}

// The kept replays again, each to race.
void showRaces(Menu& menu) {
    std::vector<Menu::Item> items;
    for (const ReplayDeck::Kept& kept : ReplayDeck::keptReplays()) {
        if (!kept.playable) continue;
        const std::string path = kept.path;
        items.push_back({kept.date, kept.segment + "\t" + kept.length, -1,
                         [&menu, path] { raceRun(menu, path, false); }, nullptr});
    }
    menu.openList("Race this run", items);
}

void showReplays(Menu& menu) {
    std::vector<Menu::Item> items;
    for (const ReplayDeck::Kept& kept : ReplayDeck::keptReplays()) {
        Menu::Item item;
        item.label = kept.date;
        item.value = kept.playable ? kept.segment + "\t" + kept.length : "cannot be played";
        const std::string path = kept.path;
        const std::string reason = kept.reason;
        item.choose = [&menu, path, reason] {
            std::string error = reason;
            if (!error.empty() || !ReplayDeck::instance().playKept(path, error)) {
                menu.say(error);
                return;
            }
            menu.leave();
        };
        items.push_back(item);
    }
    if (items.empty()) {
        items.push_back({"No game has been kept yet", "", -1, nullptr, nullptr});
    } else {
        // Last, so that the replays keep their lines.
        items.push_back({"Race this run...", "", -1, [&menu] { showRaces(menu); }, nullptr});
    }
    menu.openList("Replays", items);
}

// "Best run 3:31.30", or "" (no entry) before a run is verified. The time is
// shown as the best run's only while its kept replay holds it.
std::string bestLabel() {
    const ReplayDeck::Bests best = ReplayDeck::bests();
    if (best.run == 0) return "";
    std::string why;
    return ReplayDeck::bestRunHolds(best, why) ? "Best run " + ReplayDeck::formatTime(best.run)
                                               : "Personal bests";
}

// The best run's replay to watch, and the best time each segment was first
// entered at.
void showBests(Menu& menu) {
    const ReplayDeck::Bests best = ReplayDeck::bests();
    std::vector<Menu::Item> items;
    std::string why;
    if (!ReplayDeck::bestRunHolds(best, why)) {
        // bests.txt names a run its kept replay does not hold: no time is
        // shown as the best run's.
        items.push_back({"The best run's replay", "does not hold it", -1, nullptr, nullptr});
    } else {
        items.push_back(
            {"Watch the best run", ReplayDeck::formatTime(best.run), -1,
             [&menu] {
                 std::string error;
                 if (!ReplayDeck::instance().playKept(ReplayDeck::bestRunReplay(), error)) {
                     menu.say(error);
                     return;
                 }
                 menu.leave();
             },
             nullptr});
        items.push_back({"Race the best run", "", -1,
                         [&menu] { raceRun(menu, ReplayDeck::bestRunReplay(), true); }, nullptr});
    }
    for (const ReplayDeck::Split& split : best.splits) {
        if (split.frames == 0) continue;
        items.push_back({split.segment == "ending" ? "The finish" : "Into " + split.segment,
                         ReplayDeck::formatTime(split.frames), -1, nullptr, nullptr});
    }
    menu.openList("Personal bests", items);
}

} // namespace

void ReplayEntries::add(Menu& menu) {
    menu.addEntry(Menu::Where::Title, continueLabel, continueGame);
    menu.addEntry(Menu::Where::Title, bestLabel, showBests);
    menu.addEntry(Menu::Where::Title, "Replays", showReplays);
}
