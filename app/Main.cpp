#include "app/Main.h"

#include "app/Obj.h"
#include "app/Title.h"
#include "assets/Graphic.h"
#include "platform/Platform.h"
#include "stages/Stage1a.h"
#include "stages/Stage1b.h"
#include "stages/Stage1c.h"
#include "stages/Stage2a.h"
#include "stages/Stage2b.h"
#include "stages/Stage2c.h"
#include "stages/Stage3a.h"
#include "stages/Stage3b.h"
#include "stages/Stage3c.h"
#include "stages/Stage3d.h"
#include "stages/Stage4a.h"
#include "stages/Stage4b.h"

Main::Start Main::startOverride;

Main::Main() : Main(startOverride) {}

Main::Main(const Start& start) : scene(start.scene), lives(start.lives), life(start.life) {
    obj.services.main = this;
    if (start.runSceneLoop) runSceneLoop();
}

void Main::runScene(int code) {
    // Every scene runs inside its constructor and is destroyed as soon as it
    // returns; stages through the Stage base.
    Stage* stage = nullptr;
    switch (code) {
    case SCENE_TITLE:
        delete new Title();
        return;
    case SCENE_STAGE1A: stage = new Stage1a(0); break;
    case SCENE_STAGE1A_BACK: stage = new Stage1a(1); break;
    case SCENE_STAGE1B: stage = new Stage1b(0); break;
    case SCENE_STAGE1C: stage = new Stage1c(0); break;
    case SCENE_STAGE2A: stage = new Stage2a(0); break;
    case SCENE_STAGE2A_BACK: stage = new Stage2a(1); break;
    case SCENE_STAGE2B: stage = new Stage2b(0); break;
    case SCENE_STAGE2C: stage = new Stage2c(0); break;
    case SCENE_STAGE3A: stage = new Stage3a(0); break;
    case SCENE_STAGE3A_BACK: stage = new Stage3a(1); break;
    case SCENE_STAGE3B: stage = new Stage3b(0); break;
    case SCENE_STAGE3B_BACK: stage = new Stage3b(1); break;
    case SCENE_STAGE3C: stage = new Stage3c(0); break;
    case SCENE_STAGE3D: stage = new Stage3d(0); break;
    case SCENE_STAGE4A: stage = new Stage4a(0); break;
    case SCENE_STAGE4B: stage = new Stage4b(0); break;
    default:
        // Not a scene: end the program rather than spin on it.
        obj.services.main->scene = SCENE_END;
        return;
    }
    delete stage;
}

void Main::runSceneLoop() {
    while (scene != SCENE_END) {
        const int code = scene;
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
