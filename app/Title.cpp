/*
 * Runs the whole title inside the constructor, which returns only after the next scene, and for a
 * new game the lives, have been written into Main.
 */
#include "app/Title.h"

#include "app/Main.h"
#include "app/Obj.h"
#include "assets/Graphic.h"
#include "assets/Input.h"
#include "assets/Sound.h"
#include "platform/Platform.h"

Title::Title() {
    Sound& sound = *obj.services.sound;
    Input& input = *obj.services.input;
    Main& game = *obj.services.main;

    stopSound(sound.bgmActionRock);
    stopSound(sound.bgmActionCalm);
    stopSound(sound.bgmBossRock);
    playSound(sound.bgmMenu, PLAY_LOOP, 1);

    // Only for the menu beside the game: its first page differs on the title.
    setTitleShown(1);
    for (;;) {
        drawImage(0, 0, obj.services.graphic->titleRe, 0);
        drawText(240, 360, "Press Z key to start.", makeColor(255, 0, 0), 0);
        presentFrame();
        // One refresh per frame, ahead of both tests, supplies the close flag and the key change
        // they read.
        input.refresh();
        // Closing is tested before Z, so it wins when both arrive in one frame.
        if (input.quitRequested != 0) {
            setTitleShown(0);
            game.scene = SCENE_END;
            return;
        }
        if (input.justPressed(KEY_Z)) {
            game.scene = SCENE_STAGE1A;
            game.lives = 3;
            game.life = 3;
            stopSound(sound.bgmMenu);
            setTitleShown(0);
            return;
        }
    }
}
