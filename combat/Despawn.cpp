/*
 * Each hand-out asks the bullet pool to take the object back Time seconds later.
 */
#include "combat/Despawn.h"

#include "engine/core/SceneObject.h"
#include "engine/kits/ObjectPool.h"
#include "game_flow/SceneContract.h"

namespace game {

GS_DEFINE_METHODS(Despawn, Component, GS_M(Despawn, OnSpawned))

void Despawn::OnSpawned() { engine::PoolManager::Get(contract::kBulletPool).Despawn(&gameObject(), Time); }

}  // namespace game
