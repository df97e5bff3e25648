// A level item and the point it is moved to when the level starts.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace game {

struct ItemSpawner {
    engine::Ref<engine::SceneObject> Item;
    engine::Ref<engine::Transform> SpawnPoint;
};

}  // namespace game
