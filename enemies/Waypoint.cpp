/*
 * Switches the object's renderer off at start; an object without one is unaffected.
 */
#include "enemies/Waypoint.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"

namespace game {

void Waypoint::Start() {
    if (auto* r = GetComponent<engine::Renderer>()) r->SetEnabled(false);
}

}  // namespace game
