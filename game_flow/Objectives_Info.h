// One objective of a level: where it is done (optional) and the text shown while it is current.
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace game {

struct Objectives_Info {
    engine::Ref<engine::SceneObject> FinishPoint;
    std::string Instruction;
};

}  // namespace game
