#include "bench/Measure.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "app/Main.h"
#include "assets/Sound.h"
#include "bench/BackEnd.h"
#include "bench/BareWindow.h"
#include "bench/ProcStatus.h"
#include "bench/Recorder.h"
#include "platform/AudioDevice.h"
#include "platform/AudioMixer.h"
#include "platform/Platform.h"

namespace bench {

namespace {

int64_t nanoseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The scripted player for frame n (from 1): runs right, with a turn to the
// left now and then; shoots in bursts; jumps every second and a half. Enemies
// wake as the player comes near, and shots fly.
void scriptKeys(int n, const std::function<void(int, bool)>& set) {
    const bool left = n % 600 >= 480;
    set(0xCD, !left);
    set(0xCB, left);
    set(0x2D, n % 20 < 10);
    set(0x2C, n % 90 < 30);
}

// Runs the segment over and over (a death or a door starts it again) until
// `frames` frames are done. Returns each frame's cost: the CPU time of the
// whole process (the renderer's own threads drawing for the frame included)
// from the end of one frame's present to the end of the next, the bench's own
// bookkeeping between frames left out. The first frame of
// every start of the segment carries the segment's set-up; `firstFrames`
// gets their numbers (from 0).
std::vector<double> runSegment(Main& game, int scene, int frames, std::vector<int>* firstFrames) {
    std::vector<double> cost;
    cost.reserve(static_cast<size_t>(frames));
    int64_t mark = 0;
    const auto frameDone = [&] {
        cost.push_back(static_cast<double>(processCpuNanoseconds() - mark) / 1e6);
        endRecordedFrame();
        const int seen = static_cast<int>(cost.size());
        frameSeen(seen);
        scriptKeys(seen + 1, scriptedKey);
        if (seen == frames) closeGame();
        mark = processCpuNanoseconds();
    };
    startScript(frameDone);
    scriptKeys(1, scriptedKey);
    while (static_cast<int>(cost.size()) < frames) {
        if (firstFrames != nullptr) firstFrames->push_back(static_cast<int>(cost.size()));
        game.scene = scene;
        game.lives = 3;
        game.life = 3;
        mark = processCpuNanoseconds();
        Main::runScene(scene);
    }
    stopScript();
    return cost;
}

void printSummary(const char* name, const Summary& s) {
    std::printf("%s_median_ms %.4f\n%s_p99_ms %.4f\n%s_worst_ms %.4f\n%s_frames %d\n", name,
                s.median, name, s.p99, name, s.worst, name, s.count);
}

} // namespace

int64_t threadCpuNanoseconds() {
    return nanoseconds(CLOCK_THREAD_CPUTIME_ID);
}

int64_t processCpuNanoseconds() {
    return nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
}

Summary summarise(std::vector<double> values) {
    Summary s;
    s.count = static_cast<int>(values.size());
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        const size_t index = static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
        return values[std::min(index, values.size() - 1)];
    };
    s.median = at(0.5);
    s.p99 = at(0.99);
    s.worst = values.back();
    return s;
}

int measureFrames(int scene, int frames) {
    Main& game = startGame();
    std::vector<int> firstFrames;
    recordedFrames().clear();
    recordedFrames().reserve(static_cast<size_t>(frames) + 1);
    setRecording(true);
    std::vector<double> cost = runSegment(game, scene, frames, &firstFrames);
    setRecording(false);
    platformEnd();

    // Frames that started the segment (its set-up) are reported apart.
    std::vector<bool> first(cost.size(), false);
    for (int n : firstFrames) {
        if (n < static_cast<int>(first.size())) first[n] = true;
    }
    std::vector<double> work;
    std::vector<double> setUp;
    size_t copies = 0;
    for (size_t i = 0; i < cost.size(); ++i) {
        (first[i] ? setUp : work).push_back(cost[i]);
        if (!first[i]) copies += recordedFrames()[i].size();
    }

    // The floor: a bare loop over the same frames with the same operations,
    // on a bare window or headless back buffer.
    std::vector<double> floor;
    {
        BareWindow bare(headlessBackEnd());
        bare.replay(recordedFrames()[0]); // makes its pictures
        for (size_t i = 0; i < cost.size(); ++i) {
            if (first[i]) continue;
            const int64_t before = processCpuNanoseconds();
            bare.replay(recordedFrames()[i]);
            floor.push_back(static_cast<double>(processCpuNanoseconds() - before) / 1e6);
        }
    }
    std::printf("renderer %s\n", rendererName().c_str());
    printSummary("game", summarise(work));
    printSummary("floor", summarise(floor));
    printSummary("setup", summarise(setUp));
    std::printf("operations_per_frame %.1f\n",
                work.empty() ? 0.0 : static_cast<double>(copies) / work.size());
    return 0;
}

int measureMemory(int scene, int frames) {
    Main& game = startGame();
    runSegment(game, scene, frames, nullptr);
    std::printf("peak_kb %lld\nresident_kb %lld\nanon_kb %lld\nfile_kb %lld\nshmem_kb %lld\n",
                static_cast<long long>(statusKilobytes("VmHWM")),
                static_cast<long long>(statusKilobytes("VmRSS")),
                static_cast<long long>(statusKilobytes("RssAnon")),
                static_cast<long long>(statusKilobytes("RssFile")),
                static_cast<long long>(statusKilobytes("RssShmem")));
    std::fflush(stdout);
    copySmaps(std::getenv("DUSKMARROW_BENCH_SMAPS"));
    platformEnd();
    return 0;
}

int measureSound(int seconds) {
    if (!audioStartDevice()) {
        std::printf("device 0\n");
        return 1;
    }
    Sound& sound = *new Sound();
    const audiomix::DeviceFigures start = audiomix::deviceFigures();
    std::printf("device 1\nbuffer_frames %d\n", start.bufferFrames);

    // Latency: the shot played at odd moments, as a frame would play it.
    std::mt19937 chance(7);
    std::uniform_int_distribution<int> pause(3000, 40000);
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(pause(chance)));
        playSound(sound.playerShoot, PLAY_ONCE, 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const audiomix::DeviceFigures played = audiomix::deviceFigures();
    const Summary latency = summarise(played.latencies);
    std::printf("latency_median_ms %.3f\nlatency_p99_ms %.3f\nlatency_worst_ms %.3f\n"
                "latency_plays %d\n",
                latency.median, latency.p99, latency.worst, latency.count);

    // Mixing cost per second of sound: nothing playing (the floor); the most
    // the game itself can play at once (every voice of every effect, and one
    // tune: a segment's tune starts only when none plays, and the title stops
    // the others); then, past anything the game does, every voice of every
    // sound with the four tunes streaming three voices each.
    const auto costOver = [&](const char* name, int voices) {
        // Past the first fill of the tunes' rings: the steady cost.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        audiomix::deviceFigures();
        const int64_t before = processCpuNanoseconds();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const audiomix::DeviceFigures f = audiomix::deviceFigures();
        const double audioSeconds = static_cast<double>(f.framesMixed) / audiomix::kRate;
        const double mixing = static_cast<double>(f.mixingNanoseconds) / 1e9;
        const double decoding = static_cast<double>(f.decodingNanoseconds) / 1e9;
        const double process = static_cast<double>(processCpuNanoseconds() - before) / 1e9;
        std::printf("%s_voices %d\n%s_audio_seconds %.2f\n%s_mixing_core_percent %.4f\n"
                    "%s_decoding_core_percent %.4f\n%s_process_core_percent %.4f\n",
                    name, voices, name, audioSeconds, name, 100.0 * mixing / audioSeconds, name,
                    100.0 * decoding / audioSeconds, name, 100.0 * process / audioSeconds);
    };
    costOver("idle", 0);
    int voices = 0;
    const auto playAll = [&](std::initializer_list<int> handles) {
        for (int handle : handles) {
            for (int v = 0; v < 3; ++v) {
                playSound(handle, PLAY_LOOP, 1);
                ++voices;
                std::this_thread::sleep_for(std::chrono::milliseconds(7));
            }
        }
    };
    playAll({sound.ok, sound.explode, sound.playerJump, sound.playerLand, sound.playerShoot,
             sound.playerDamaged, sound.playerDied});
    playSound(sound.bgmActionCalm, PLAY_LOOP, 1);
    costOver("game", voices + 1);
    stopSound(sound.bgmActionCalm);
    playAll({sound.bgmMenu, sound.bgmActionRock, sound.bgmActionCalm, sound.bgmBossRock});
    costOver("stress", voices);
    audioShutdown();
    return 0;
}

} // namespace bench
