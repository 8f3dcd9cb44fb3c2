// The game state that lives across scenes, and the scene loop that runs the
// title, the twelve segments and the ending one after another.
#pragma once

// Scene codes written into Main::scene.
enum SceneCode {
    SCENE_END = 0,
    SCENE_TITLE = 1,
    SCENE_STAGE1A = 2,
    SCENE_STAGE1A_BACK = 3,
    SCENE_STAGE1B = 4,
    SCENE_STAGE1C = 5,
    SCENE_STAGE2A = 6,
    SCENE_STAGE2A_BACK = 7,
    SCENE_STAGE2B = 8,
    SCENE_STAGE2C = 9,
    SCENE_STAGE3A = 10,
    SCENE_STAGE3A_BACK = 11,
    SCENE_STAGE3B = 12,
    SCENE_STAGE3B_BACK = 13,
    SCENE_STAGE3C = 14,
    SCENE_STAGE3D = 15,
    SCENE_STAGE4A = 16,
    SCENE_STAGE4B = 17,
    SCENE_ENDING = 18,
};

class Main {
  public:
    // Where the scene loop starts. The game always starts at the title; the
    // headless runner may start at any scene with a given number of lives.
    struct Start {
        int scene = SCENE_TITLE;
        int lives = 3;
        int life = 3;
        bool runSceneLoop = true;
    };
    // Stores itself in the service table and runs the scene loop from the start
    // given until the window is closed. With runSceneLoop false it only
    // registers the game state, for tests that drive single scenes by hand.
    explicit Main(const Start& start);
    // Leaves the service table.
    ~Main();

    int scene = SCENE_TITLE;
    int lives = 0;
    int life = 0;

    // Runs one scene for the given code (a stand-alone entry point for tests).
    static void runScene(int code);

  private:
    void runSceneLoop();
    void playScenes();
    // Plays the 40-frame wipe; false when the window was closed during it.
    bool wipe();
    void showEnding();
};
