// Turrets for the city's rooftops and a tracked vehicle. A turret's guns are tagged "Guns": each
// time a ranged enemy shoots it sets their trigger "Fire", and the firing clip throws a shell
// from the muzzle. The tracked vehicle patrols a square by root motion while its tracks scroll.
#pragma once

#include <memory>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

namespace content {

inline constexpr const char* kGunFireTrigger = "Fire";

// The turret gun's animator: "Idle", and "Fire" on the trigger "Fire"; the firing clip calls
// "fire" just after it starts, then returns to "Idle".
std::shared_ptr<const engine::AnimatorController> TurretGunController();
// A shell: a trigger ball on a rigid body, with its explosion effect and sound.
engine::PrefabRef TurretShell();
// A turret: a base with the turning model and view cone, a yaw head, a pitch barrel carrying two
// guns, each with its muzzle, smoke and sound.
engine::PrefabRef RooftopTurret();
// Puts `count` turrets on roofs of the city layout, spread over the city, each facing the centre.
std::vector<engine::SceneObject*> PlaceRooftopTurrets(engine::Scene& scene, int count);

// The tracked vehicle's animator: a square patrol of "MoveForward" and "MoveRight" after "Idle",
// moved by root motion; "MoveBack" and "MoveLeft" exist for scripted use.
std::shared_ptr<const engine::AnimatorController> TrackedVehicleController();
// A tracked vehicle: hull, turret and two tracks whose texture scrolls while it moves.
engine::PrefabRef TrackedVehicle();

}  // namespace content
