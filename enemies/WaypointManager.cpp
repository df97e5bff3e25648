/*
 * Rebuilds the list from a scene search at start; waypoints created later are not added.
 */
#include "enemies/WaypointManager.h"

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"

namespace game {

void WaypointManager::Start() {
    Waypoints.clear();
    for (Waypoint* w : gameObject().scene().FindObjectsOfType<Waypoint>()) Waypoints.emplace_back(w);
}

}  // namespace game
