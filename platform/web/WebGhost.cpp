// What the page calls in the game to race a ghost: a kept replay from the
// Replays panel, or the replay of a link opened as index.html#race=TEXT. A
// new game starts at once, raced against it; a run that cannot be raced is
// named on the page in one line and the game plays on without a ghost.
#include <emscripten.h>

#include <string>

#include "platform/GhostTrack.h"
#include "platform/ReplayDeck.h"
#include "platform/ReplayFile.h"
#include "platform/ReplayLink.h"

namespace {

EM_JS(void, ghostSay, (const char* line), {
    if (window.duskmarrowPage) duskmarrowPage.say(UTF8ToString(line));
});

int race(bool chosen, const std::string& error) {
    if (!chosen) {
        ghostSay(("This run cannot be raced: " + error + ".").c_str());
        return 0;
    }
    ReplayDeck::instance().startNewGame();
    return 1;
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int duskmarrow_race_replay(const char* path) {
    std::string error;
    return race(GhostTrack::instance().choose(path, error), error);
}

extern "C" EMSCRIPTEN_KEEPALIVE int duskmarrow_race_link(const char* text) {
    std::string bytes, error;
    ReplayFile replay;
    const bool chosen = ReplayLink::decode(text, bytes, error) && replay.decode(bytes, error) &&
                        GhostTrack::instance().chooseReplay(replay, "the link's run", error);
    if (chosen) GhostTrack::instance().pin();
    return race(chosen, error);
}
