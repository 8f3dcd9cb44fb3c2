#include "RouteKeys.h"

#include "app/Main.h"
#include "app/Obj.h"
#include "platform/headless/Headless.h"
#include "stages/Stage.h"

bool RouteKeys::load(const std::string& folder, std::string& error) {
    legs_.clear();
    for (size_t i = 0; i < route::legs().size(); ++i) {
        route::Recording recording;
        if (!route::read(route::fileName(folder, static_cast<int>(i)), recording, error))
            return false;
        legs_.push_back(recording);
    }
    return true;
}

void RouteKeys::onFrame() {
    const Stage* stage = obj.currentStage;
    // The ending's second counts from the wipe into it (a run kept as a best
    // is played again, unseen, before its ending shows).
    if (stage != nullptr) endingFrames_ = 0;
    if (stage == nullptr) {
        // The ending stays until the window closes: a second of it is enough.
        if (obj.services.main->scene == SCENE_ENDING && ++endingFrames_ == 60)
            headless::closeWindow();
        route::Keys keys = 0;
        if (leg_ < 0 && obj.services.main->scene == SCENE_TITLE &&
            ++titleFrames_ == route::kTitlePressFrame)
            keys = route::JUMP;
        route::holdKeys(keys);
        return;
    }
    // Every run of a segment is the next leg.
    if (stage->frame == 1) ++leg_;
    if (leg_ < 0 || leg_ >= static_cast<int>(legs_.size())) {
        route::holdKeys(0);
        return;
    }
    const route::Recording& recording = legs_[leg_];
    route::holdKeys(stage->frame < recording.frames() ? recording.keys[stage->frame - 1] : 0);
}
