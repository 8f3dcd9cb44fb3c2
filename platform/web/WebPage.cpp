#include "platform/web/WebPage.h"

#include <emscripten.h>

#include <string>

#include "platform/ReplayDeck.h"
#include "platform/ReplayFile.h"
#include "platform/ReplayLink.h"
#include "platform/sdl/SdlState.h"

// The page's side of these lives in platform/web/page/page.js (Module.page).

// Also counts the time the game ran since the last wait (its update and its
// drawing calls), for the page's figures.
EM_ASYNC_JS(void, pageWaitForAnimationFrame, (), {
    var page = Module.page;
    if (page && page.resumedAt) page.gameMs += performance.now() - page.resumedAt;
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
    if (page) page.resumedAt = performance.now();
});

EM_JS(void, pageFrameShown, (), {
    if (Module.page) Module.page.frameShown();
});

EM_JS(double, pageRefreshRate, (),
      { return Module.page && Module.page.refreshRate ? Module.page.refreshRate : 60; });

EM_JS(void, pageStarted, (), {
    if (Module.page) Module.page.started();
});

EM_JS(int, pageHidden, (), { return document.hidden ? 1 : 0; });

EM_JS(int, pageHasFocus, (), { return document.hasFocus() ? 1 : 0; });

EM_JS(void, pageShowProblem, (const char* what), {
    if (Module.page) Module.page.showProblem(UTF8ToString(what));
});

EM_JS(void, pageSay, (const char* line), {
    if (Module.page) Module.page.say(UTF8ToString(line));
});

EM_JS(void, pageSetTouchSize, (const char* size), {
    if (Module.page && Module.page.setTouchSize) Module.page.setTouchSize(UTF8ToString(size));
});

EM_JS(void, pagePlaying, (int playing), {
    if (Module.page && Module.page.playing) Module.page.playing(!!playing);
});

// SDL keeps its browser sound in one object, Module.SDL2, and the handler of
// each device's audio processor holds that very object, calling into the
// device as long as the object has a device's state. When "Back to the title"
// closes the device and the fresh game opens another in the same turn of the
// browser, an event of the old processor may already be queued: it would find
// the new device's state there and call into the old device, freed by then,
// overrunning the game's memory. So once a device is closed, the next one
// gets an object of its own (the rest of SDL's state carried over), and the
// old handlers keep seeing theirs, closed.
EM_JS(void, pageForgetSound, (), {
    var old = Module.SDL2;
    if (!old) return;
    var fresh = Object.assign({}, old);
    delete fresh.audio;
    delete fresh.capture;
    delete fresh.audioContext;
    Module.SDL2 = fresh;
});

// A message posted to itself comes back as the browser's next task, unlike a
// timer, which browsers delay (by 4 ms once nested, by a second or more in a
// hidden tab).
EM_ASYNC_JS(void, pageGiveTurn, (), {
    var page = Module.page;
    if (page && page.resumedAt) page.gameMs += performance.now() - page.resumedAt;
    if (!Module.turnChannel) Module.turnChannel = new MessageChannel();
    var channel = Module.turnChannel;
    await new Promise(function(resolve) {
        channel.port1.onmessage = function() {
            resolve();
        };
        channel.port2.postMessage(0);
    });
    if (page) page.resumedAt = performance.now();
});

EM_JS(void, pageShowWork, (const char* line), {
    if (Module.page && Module.page.showWork) Module.page.showWork(line ? UTF8ToString(line) : null);
});

EM_JS(void, pageEnded, (), {
    if (Module.page) Module.page.ended();
});

namespace webpage {

void waitForAnimationFrame() {
    pageWaitForAnimationFrame();
}

void frameShown() {
    pageFrameShown();
}

double refreshRate() {
    return pageRefreshRate();
}

void started() {
    pageStarted();
}

bool hidden() {
    return pageHidden() != 0;
}

bool hasFocus() {
    return pageHasFocus() != 0;
}

void showProblem(const char* what) {
    pageShowProblem(what);
}

void ended() {
    pageEnded();
}

void gamePlaying(bool playing) {
    pagePlaying(playing ? 1 : 0);
}

void setTouchSize(const char* size) {
    pageSetTouchSize(size);
}

void forgetSound() {
    pageForgetSound();
}

void giveTurn() {
    pageGiveTurn();
}

void showWork(const char* line) {
    pageShowWork(line);
}

} // namespace webpage

// What the page calls in the game (its replay list, a file chosen or dropped).

// Plays the replay file at `path` in the game's files, the title following it;
// a replay the game cannot play is named on the page in one line.
extern "C" EMSCRIPTEN_KEEPALIVE int duskmarrow_play_replay(const char* path) {
    std::string error;
    if (ReplayDeck::instance().playKept(path, error)) return 1;
    pageSay(("This replay cannot be played: " + error + ".").c_str());
    return 0;
}

// A touch control went down (1) or up (0): action 0 Left, 1 Right, 2 Jump,
// 3 Shoot, 4 Door, 5 Menu.
extern "C" EMSCRIPTEN_KEEPALIVE void duskmarrow_touch(int action, int down) {
    platform::touchAction(action, down != 0);
}

// The page was opened as index.html#replay=TEXT: the replay in the link is
// run through unseen, which proves its run, then watched from its start. A
// link this game cannot play is named on the page in one line. The page
// hands the text in the game's heap with its length (a link can be far
// longer than the program's stack), once it has checked it is no longer than
// duskmarrow_longest_link().
extern "C" EMSCRIPTEN_KEEPALIVE int duskmarrow_open_link(const char* text, size_t length) {
    std::string bytes, error;
    ReplayFile replay;
    if (ReplayLink::decode(std::string(text, length), bytes, error) &&
        replay.decode(bytes, error) && ReplayDeck::instance().verifyAndWatch(replay, error))
        return 1;
    pageSay(("This link's replay cannot be played: " + error + ".").c_str());
    return 0;
}

// The longest link text the game takes.
extern "C" EMSCRIPTEN_KEEPALIVE double duskmarrow_longest_link() {
    return static_cast<double>(ReplayLink::kLongestText);
}

// The run the replay of a link proved, as the runner's --verify prints it;
// "" until it is proved.
extern "C" EMSCRIPTEN_KEEPALIVE const char* duskmarrow_proved_run() {
    return ReplayDeck::instance().learned().c_str();
}
