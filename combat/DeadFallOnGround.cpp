/*
 * Ends a wreck's fall at its first trigger contact with a ground layer.
 */
#include "combat/DeadFallOnGround.h"

#include "engine/core/SceneObject.h"
#include "engine/kits/ObjectPool.h"
#include "engine/physics/Collider.h"
#include "game_flow/SceneContract.h"

namespace game {

using namespace engine;

void DeadFallOnGround::OnTriggerEnter(Collider& other) {
    if (!MaskHasLayer(Environment, other.gameObject().layer())) return;
    if (Blast) {
        ObjectPool& pool = PoolManager::Get(contract::kProjectilesPool);
        // A wreck touching down at height 0.5 gets its blast at 2.5, unrotated whatever way the
        // wreck lies.
        const Vec3 at = transform().position() + Vec3::Up() * kBlastHeight;
        if (SceneObject* blast = pool.Spawn(Blast, at, Quat::Identity())) pool.Despawn(blast, kBlastTime);
    }
    // Runs without a Blast too, so the wreck still disappears.
    gameObject().SetActive(false);
}

}  // namespace game
