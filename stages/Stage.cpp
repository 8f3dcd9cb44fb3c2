#include "stages/Stage.h"

#include <algorithm>

#include "app/Main.h"
#include "assets/Graphic.h"
#include "assets/Input.h"
#include "assets/Sound.h"
#include "platform/Platform.h"
#include "player/Player.h"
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
#include "world/All.h"
#include "world/File.h"

namespace {

using R = StageRules;
constexpr int Sound::*kNone = nullptr;
constexpr R::Music kNoMusic = {R::Music::NONE, kNone};
constexpr R::View kFollows = {R::View::FOLLOWS, 0, 0};
constexpr R::FallLine kNoFallLine = {false, 0};
constexpr R::Background kPicture = {true, 0, 0, 0};
constexpr R::Exit kNoExit = {0, 0, kNone};

constexpr R::Music ifSilent(int Sound::*tune) {
    return {R::Music::IF_SILENT, tune};
}
constexpr R::Music fromStart(int Sound::*tune) {
    return {R::Music::FROM_START, tune};
}
constexpr R::View fixedAt(double x, double y) {
    return {R::View::FIXED, x, y};
}
constexpr R::View limitedTo(double y) {
    return {R::View::LIMITED, 0, y};
}
constexpr R::FallLine fallBelow(double y) {
    return {true, y};
}
constexpr R::Background colour(int r, int g, int b) {
    return {false, r, g, b};
}

constexpr int Sound::*kRock = &Sound::bgmActionRock;
constexpr int Sound::*kCalm = &Sound::bgmActionCalm;
constexpr int Sound::*kBoss = &Sound::bgmBossRock;

// One row per segment, in the order of StageId.
// clang-format off
const StageRules kRules[kStageCount] = {
//   music              view             fall line        background             restart        boss   exits
    {ifSilent(kRock),  kFollows,        kNoFallLine,     kPicture,              SCENE_STAGE1A, false, {{5, SCENE_STAGE1B, kNone}, kNoExit}},
    {ifSilent(kRock),  kFollows,        kNoFallLine,     kPicture,              SCENE_STAGE1B, false, {{5, SCENE_STAGE1A_BACK, kNone}, {6, SCENE_STAGE1C, kRock}}},
    {fromStart(kBoss), fixedAt(0, 160), kNoFallLine,     colour(0, 128, 64),    SCENE_STAGE1C, true,  {{5, SCENE_STAGE2A, kBoss}, kNoExit}},
    {ifSilent(kCalm),  limitedTo(480),  fallBelow(928),  colour(32, 0, 64),     SCENE_STAGE2A, false, {{6, SCENE_STAGE2B, kNone}, kNoExit}},
    {ifSilent(kCalm),  limitedTo(480),  fallBelow(928),  colour(32, 0, 64),     SCENE_STAGE2B, false, {{5, SCENE_STAGE2A_BACK, kNone}, {6, SCENE_STAGE2C, kCalm}}},
    {fromStart(kBoss), fixedAt(0, 0),   fallBelow(448),  colour(128, 64, 128),  SCENE_STAGE2C, true,  {{5, SCENE_STAGE3A, kBoss}, kNoExit}},
    {ifSilent(kCalm),  kFollows,        kNoFallLine,     colour(192, 192, 168), SCENE_STAGE3A, false, {{5, SCENE_STAGE3B, kNone}, kNoExit}},
    {ifSilent(kCalm),  limitedTo(288),  fallBelow(768),  colour(192, 192, 168), SCENE_STAGE3B, false, {{5, SCENE_STAGE3A_BACK, kNone}, {6, SCENE_STAGE3C, kNone}}},
    {ifSilent(kCalm),  limitedTo(576),  fallBelow(1056), colour(192, 192, 168), SCENE_STAGE3C, false, {{5, SCENE_STAGE3B_BACK, kNone}, {6, SCENE_STAGE3D, kCalm}}},
    {fromStart(kBoss), fixedAt(0, 160), kNoFallLine,     colour(64, 0, 0),      SCENE_STAGE3D, true,  {{5, SCENE_STAGE4A, kBoss}, kNoExit}},
    {kNoMusic,         limitedTo(352),  fallBelow(832),  colour(192, 192, 168), SCENE_STAGE4A, false, {{5, SCENE_STAGE4B, kNone}, kNoExit}},
    {fromStart(kBoss), fixedAt(0, 160), kNoFallLine,     colour(128, 128, 128), SCENE_STAGE4B, true,  {{5, SCENE_ENDING, kBoss}, kNoExit}},
};
// clang-format on

const char* const kNames[kStageCount] = {"1a", "1b", "1c", "2a", "2b", "2c",
                                         "3a", "3b", "3c", "3d", "4a", "4b"};

// The scene codes that start a segment, with the entry each one uses and where
// that entry puts the player.
struct SceneEntry {
    int scene;
    StageId id;
    int entry;
    StageStart start;
};
// clang-format off
const SceneEntry kScenes[] = {
    {SCENE_STAGE1A,      STAGE_1A, 0, {512,  896,  true}},
    {SCENE_STAGE1A_BACK, STAGE_1A, 1, {2432, 768,  false}},
    {SCENE_STAGE1B,      STAGE_1B, 0, {416,  704,  true}},
    {SCENE_STAGE1C,      STAGE_1C, 0, {64,   576,  true}},
    {SCENE_STAGE2A,      STAGE_2A, 0, {352,  608,  true}},
    {SCENE_STAGE2A_BACK, STAGE_2A, 1, {2816, 576,  true}},
    {SCENE_STAGE2B,      STAGE_2B, 0, {352,  416,  true}},
    {SCENE_STAGE2C,      STAGE_2C, 0, {128,  352,  true}},
    {SCENE_STAGE3A,      STAGE_3A, 0, {416,  448,  true}},
    {SCENE_STAGE3A_BACK, STAGE_3A, 1, {1216, 1184, true}},
    {SCENE_STAGE3B,      STAGE_3B, 0, {672,  384,  true}},
    {SCENE_STAGE3B_BACK, STAGE_3B, 1, {3360, 448,  false}},
    {SCENE_STAGE3C,      STAGE_3C, 0, {416,  448,  true}},
    {SCENE_STAGE3D,      STAGE_3D, 0, {64,   576,  true}},
    {SCENE_STAGE4A,      STAGE_4A, 0, {512,  384,  true}},
    {SCENE_STAGE4B,      STAGE_4B, 0, {64,   576,  true}},
};
// clang-format on

// The platform names the segments as the game does (the title menu's
// "Continue from 2b", a replay's file name, the timer's splits) and checks a
// replay against the map files the rules read: the game tells it once, as the
// program starts, from the tables above.
struct GameDescribed {
    GameDescribed() {
        constexpr int count = static_cast<int>(sizeof kScenes / sizeof kScenes[0]);
        static SegmentScene scenes[count];
        for (int i = 0; i < count; ++i)
            scenes[i] = {kScenes[i].scene, kNames[kScenes[i].id]};
        static const char* maps[kMapFileCount];
        for (int i = 0; i < kMapFileCount; ++i)
            maps[i] = File::mapPath(i);
        describeGame(SCENE_TITLE, SCENE_ENDING, scenes, count, maps, kMapFileCount);
    }
} const kGameDescribed;

} // namespace

const StageRules& stageRules(StageId id) {
    return kRules[id];
}

const char* stageName(StageId id) {
    return kNames[id];
}

int stageEntries(StageId id) {
    int entries = 0;
    for (const SceneEntry& e : kScenes) {
        if (e.id == id) entries = std::max(entries, e.entry + 1);
    }
    return entries;
}

const StageStart& stageStart(StageId id, int entry) {
    // An entry the segment does not have starts as its first.
    const SceneEntry* first = &kScenes[0];
    for (const SceneEntry& e : kScenes) {
        if (e.id == id && e.entry == entry) return e.start;
        if (e.id == id && e.entry == 0) first = &e;
    }
    return first->start;
}

bool stageOfScene(int scene, StageId& id, int& entry) {
    for (const SceneEntry& e : kScenes) {
        if (e.scene != scene) continue;
        id = e.id;
        entry = e.entry;
        return true;
    }
    return false;
}

Stage* Stage::build(StageId id, int entry) {
    switch (id) {
    case STAGE_1A:
        return new Stage1a(entry);
    case STAGE_1B:
        return new Stage1b(entry);
    case STAGE_1C:
        return new Stage1c(entry);
    case STAGE_2A:
        return new Stage2a(entry);
    case STAGE_2B:
        return new Stage2b(entry);
    case STAGE_2C:
        return new Stage2c(entry);
    case STAGE_3A:
        return new Stage3a(entry);
    case STAGE_3B:
        return new Stage3b(entry);
    case STAGE_3C:
        return new Stage3c(entry);
    case STAGE_3D:
        return new Stage3d(entry);
    case STAGE_4A:
        return new Stage4a(entry);
    case STAGE_4B:
        return new Stage4b(entry);
    case kStageCount:
        break;
    }
    return nullptr;
}

Stage::Stage() : Stage(kStageCount) {}

Stage::Stage(StageId id) : id_(id) {
    // Every stage is the current one from its building on: the world objects
    // its constructor makes already find it.
    obj.currentStage = this;
}

Stage::~Stage() {
    // Nothing may reach a finished stage through the shared pointer.
    if (obj.currentStage == this) obj.currentStage = nullptr;
}

void Stage::play() {
    if (id_ == kStageCount) return;
    const StageRules& rules = stageRules(id_);
    while (!runFrame(rules)) {
    }
    cleanUp();
}

bool Stage::runFrame(const StageRules& rules) {
    Main& game = *obj.services.main;
    const Sound& sound = *obj.services.sound;
    Input& input = *obj.services.input;

    // The tune starts on the 61st frame: after 60 frames of silence, or of the
    // tune still playing from the segment before.
    if (frame == 60 && rules.music.kind != StageRules::Music::NONE) {
        const int tune = sound.*rules.music.tune;
        if (rules.music.kind == StageRules::Music::FROM_START || isSoundPlaying(tune) == 0) {
            playSound(tune, PLAY_LOOP, 1);
        }
    }
    frame += 1;

    input.refresh();
    if (input.quitRequested != 0) {
        game.scene = SCENE_END;
        return true;
    }

    updateWalk();

    // View rule, fall line, background, in this order.
    if (rules.view.kind == StageRules::View::FIXED) {
        viewX = rules.view.x;
        viewY = rules.view.y;
    } else if (rules.view.kind == StageRules::View::LIMITED && viewY > rules.view.y) {
        viewY = rules.view.y;
    }
    // Falling below the line costs the whole remaining life at once.
    if (rules.fallLine.active && obj.currentPlayer->getY() > rules.fallLine.y) game.life = 0;
    const StageRules::Background& background = rules.background;
    if (background.picture) {
        drawImage(0, 0, obj.services.graphic->haikei, 0);
    } else {
        drawBox(0, 0, 640, 480, makeColor(background.red, background.green, background.blue), 1);
    }

    // Drawn in address order, like the updates: no other layering.
    drawWalk();

    drawStatusLine();
    presentFrame();

    // Death comes before the exits: dying as a boss falls restarts the room.
    if (game.life == 0) {
        if (game.lives > 0) {
            game.lives -= 1;
            game.life = 3;
            game.scene = rules.restartScene;
            playSound(sound.playerDied, PLAY_ONCE, 1);
            if (rules.bossRoom) stopSound(sound.bgmBossRock);
        } else {
            game.scene = SCENE_TITLE;
            playSound(sound.playerDied, PLAY_ONCE, 1);
        }
        return true;
    }
    if (exitCode != -1) {
        // A door the segment does not list leaves the scene as it is, so the
        // same segment starts afresh with the same entry.
        for (const StageRules::Exit& exit : rules.exits) {
            if (exit.code == 0 || exit.code != exitCode) continue;
            game.scene = exit.scene;
            if (exit.stops != nullptr) stopSound(sound.*exit.stops);
        }
        return true;
    }
    return false;
}

void Stage::drawStatusLine() {
    const Main& game = *obj.services.main;
    const unsigned white = makeColor(255, 255, 255);
    setBlendMode(1, 127);
    drawImage(0, 0, obj.services.graphic->black, 1);
    setBlendMode(0, 0);
    drawFormattedText(0, 0, white, "Player : %d", game.lives);
    drawFormattedText(0, 16, white, "Life : %d", game.life);
}
