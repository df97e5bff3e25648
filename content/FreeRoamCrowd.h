// Free roam with the city full, for the benchmarks and the allocation test: the gameplay scene's
// own spawner places whole waves of ten enemies on the streets nearest the hero, so they find it,
// close in and fight while the traffic drives.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace content {

// The enemy kinds that stay alive until killed (the spawner's entries 0 to 5: brawler, boss,
// gunner, laser turret, route walker, laser drone). The kamikaze drone ends itself on contact, so
// a crowd that must hold its size leaves it out.
inline constexpr int kLastingEnemyKinds = 6;

// Street points (both lanes of every street, one every few metres) sorted by distance from
// `from`, nearest first.
std::vector<engine::Vec3> StreetPointsNearest(const engine::Vec3& from);

// Runs the first frame of a freshly loaded free-roam gameplay scene and fills it with `waves`
// waves of ten (the spawner's own first wave counts as one; with 0 the spawner never starts).
// The spawner is given one spawn point per enemy on the streets nearest the hero, each with its
// own patrol route beside it; the later waves come from its Spwan as the Manager's wave step
// calls it, with the earlier waves' points left taken so no two enemies share one. With
// `lastingKindsOnly` the spawner draws from the kinds that stay alive, so the crowd holds its
// size. The hero's health is raised so the crowd cannot end the match. Returns the number of
// live enemies.
int FillWithWaves(engine::Engine& engine, engine::Scene& scene, int waves, bool lastingKindsOnly = true);

// Active enemies: root objects tagged "Enemy".
int LiveEnemies(const engine::Scene& scene);

}  // namespace content
