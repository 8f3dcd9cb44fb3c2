#include "app/Main.h"

#include "app/Obj.h"
#include "app/Title.h"
#include "assets/Graphic.h"
#include "platform/Platform.h"
#include "stages/Stage.h"

Main::Main(const Start& start) : scene(start.scene), lives(start.lives), life(start.life) {
    obj.services.main = this;
    if (start.runSceneLoop) runSceneLoop();
}

Main::~Main() {
    if (obj.services.main == this) obj.services.main = nullptr;
}

void Main::runScene(int code) {
    // Every scene is built, run and destroyed in turn.
    if (code == SCENE_TITLE) {
        delete new Title();
        return;
    }
    StageId id;
    int entry = 0;
    if (!stageOfScene(code, id, entry)) {
        // Not a scene: end the program rather than spin on it.
        obj.services.main->scene = SCENE_END;
        return;
    }
    Stage* stage = Stage::build(id, entry);
    stage->play();
    delete stage;
}

void Main::runSceneLoop() {
    playScenes();
    // Replays and the game to continue end with the scene loop.
    noteScene(SCENE_END, lives, life);
}

void Main::playScenes() {
    while (scene != SCENE_END) {
        const int code = scene;
        noteScene(code, lives, life);
        if (code == SCENE_ENDING) {
            showEnding();
            return;
        }
        runScene(code);
        if (scene == SCENE_END) return;
        if (!wipe()) return;
    }
}

bool Main::wipe() {
    // Sixteen black bars, one at the left edge of each 40-pixel band, grow by one
    // pixel a frame over whatever the back buffer still shows.
    for (int i = 0; i < 40; ++i) {
        if (processMessages() != 0) return false;
        for (int j = 0; j < 16; ++j) {
            drawBox(40 * j, 0, 40 * j + i, 480, makeColor(0, 0, 0), 1);
        }
        presentFrame();
    }
    // A window closed during the last frame of the wipe ends the program here
    // too, before the next scene is built or shows a frame.
    return processMessages() == 0;
}

void Main::showEnding() {
    // The ending stays until the window is closed; keys do nothing here.
    while (processMessages() == 0) {
        drawImage(0, 0, obj.services.graphic->clear, 0);
        presentFrame();
    }
}
