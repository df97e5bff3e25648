/*
 * Binds once, at start, to the view cone on the same object.
 */
#include "enemies/BossAI.h"

#include "engine/core/SceneObject.h"

namespace game {

void BossAI::Start() { View = GetComponent<FieldOfView>(); }

}  // namespace game
