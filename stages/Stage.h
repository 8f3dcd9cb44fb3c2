// A map segment: builds its world, runs its frame loop, then destroys every
// world object. Each of the twelve stage classes builds its world (map, player,
// placed objects) in its constructor; play() runs the frame loop. The game, the
// level checker and the bot all build segments through Stage::build, so each
// segment's set-up is written once.
#pragma once

#include "app/Obj.h"
#include "world/World.h"

// The twelve segments, in the order of play.
// clang-format off
enum StageId {
    STAGE_1A, STAGE_1B, STAGE_1C,
    STAGE_2A, STAGE_2B, STAGE_2C,
    STAGE_3A, STAGE_3B, STAGE_3C, STAGE_3D,
    STAGE_4A, STAGE_4B,
    kStageCount,
};
// clang-format on

// Everything in which one segment's frame loop differs from another's.
struct StageRules {
    struct Music {
        enum Kind {
            NONE,       // no music step at all
            IF_SILENT,  // start the tune at frame 60 unless it still plays
            FROM_START, // start the tune from the top at frame 60
        } kind;
        int Sound::*tune;
    };
    struct View {
        enum Kind {
            FOLLOWS, // the view stays where the player put it
            FIXED,   // the view is pinned to (x, y)
            LIMITED, // the view's top goes no lower than y
        } kind;
        double x, y;
    };
    struct FallLine {
        bool active;
        double y; // the player dies when its y passes this
    };
    struct Background {
        bool picture; // the picture sky, else the screen in one colour
        int red, green, blue;
    };
    // A door code and the scene it leads to; stops is the tune silenced on the
    // way out, or null. A code of 0 marks an unused slot.
    struct Exit {
        int code;
        int scene;
        int Sound::*stops;
    };

    Music music;
    View view;
    FallLine fallLine;
    Background background;
    // Scene of a death with lives left (entry variant 0 of the stage).
    int restartScene;
    // Boss rooms also silence the boss tune when a life is lost.
    bool bossRoom;
    Exit exits[2];
};

// The rules of one segment.
const StageRules& stageRules(StageId id);

// The segment's short name, "1a" to "4b".
const char* stageName(StageId id);
// How many entries the segment has: 1, or 2 when it can also be entered from
// its far end (the way back).
int stageEntries(StageId id);
// Where an entry of a segment puts the player.
struct StageStart {
    double x, y;
    bool facingRight;
};
const StageStart& stageStart(StageId id, int entry);
// The segment and entry that a scene code starts; false for the title, the
// ending and any code that is not a scene.
bool stageOfScene(int scene, StageId& id, int& entry);

class Stage : public World {
  public:
    // A stage that belongs to no segment (the tests' and the checker's own
    // worlds); it has no rules, so it cannot be played. Every stage becomes the
    // current stage when it is built, and stops being it when deleted.
    Stage();
    virtual ~Stage();

    // Builds the world of a segment for one entry in a new stage of its class
    // and makes it the current stage. The frame loop has not run.
    static Stage* build(StageId id, int entry);

    // Runs frames under the segment's rules until the player dies, leaves, or
    // the window closes; then destroys every world object. The next scene code
    // is in Main's scene on return.
    void play();

    // The walks over the world's objects are World's: updateWalk, drawWalk, and
    // cleanUp, which destroys every world object, the map and the player
    // included (play() ends with it; a stage that was only built needs it).

    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // -1 while the segment goes on; any other value ends it.
    int exitCode = -1;
    int frame = 0;

  protected:
    explicit Stage(StageId id);

  private:
    // Returns true when the segment is over.
    bool runFrame(const StageRules& rules);
    void drawStatusLine();

    // The segment this stage runs; kStageCount for a stage of none.
    const StageId id_;
};
