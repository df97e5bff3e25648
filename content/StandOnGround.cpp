/*
 * Casts one ray down on each enable and moves the object to the hit point.
 */
#include "content/StandOnGround.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"

namespace content {

using namespace engine;

void StandOnGround::OnEnable() {
    Transform& t = transform();
    RaycastHit hit;
    // Starting 0.3 up, the default ray needs 1.3 to reach 1.0 below the object.
    if (Physics::Raycast(t.position() + Vec3::Up() * above, Vec3::Down(), hit, above + reach, mask,
                         QueryTriggerInteraction::Ignore))
        t.SetPosition(hit.point);
}

}  // namespace content
