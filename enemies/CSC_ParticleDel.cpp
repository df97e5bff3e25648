/*
 * Start launches a sequence that waits lifeTime seconds, then destroys the object it sits on.
 */
#include "enemies/CSC_ParticleDel.h"

#include "engine/core/SceneObject.h"

namespace game {

using namespace engine;

void CSC_ParticleDel::Start() {
    StartSequence(RemoveLater());
}

Sequence CSC_ParticleDel::RemoveLater() {
    co_await WaitSeconds(lifeTime);
    SceneObject::Destroy(&gameObject());
}

}  // namespace game
