// Measures what one frame of each segment costs: the update walk, the draw walk
// with every tile of the map, the status line and the present, on the headless
// back end with the shipped data. A frame has 16.7 ms at 60 frames a second.
//
//   build/duskmarrow-bench [frames]      (from the repository root)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/Game.h"
#include "app/Main.h"
#include "platform/Headless.h"
#include "platform/Platform.h"

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 1200;
    if (frames <= 0) {
        std::fprintf(stderr, "usage: duskmarrow-bench [frames]\n");
        return 2;
    }
    Main& game = Game::startHeadless();

    std::printf("%-8s %8s %12s %10s\n", "scene", "frames", "ms/frame", "fps");
    double worst = 0;
    for (int scene = SCENE_STAGE1A; scene <= SCENE_STAGE4B; ++scene) {
        headless::enable();
        headless::seedRandom(1);
        int seen = 0;
        headless::setFrameHook([&](int) {
            // Walk right and fire now and then, so enemies wake and shots fly.
            ++seen;
            headless::setKey(0xCD, true);
            headless::setKey(0x2D, seen % 20 < 10);
            headless::setKey(0x2C, seen % 90 < 30);
            if (seen == frames) headless::closeWindow();
        });
        game.scene = scene;
        game.lives = 3;
        game.life = 3;
        const auto begin = std::chrono::steady_clock::now();
        // Deaths and doors start the next segment; keep running until closed.
        while (game.scene != SCENE_END && seen < frames)
            Main::runScene(game.scene);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count();
        const double perFrame = ms / (seen > 0 ? seen : 1);
        if (perFrame > worst) worst = perFrame;
        std::printf("%-8d %8d %12.3f %10.0f\n", scene, seen, perFrame, 1000.0 / perFrame);
        headless::setFrameHook({});
        headless::releaseAllKeys();
    }
    std::printf("worst %.3f ms per frame (budget 16.667)\n", worst);
    platformEnd();
    return 0;
}
