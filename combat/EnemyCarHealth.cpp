/*
 * Subtracts each hit from the car's health and, the first time it reaches zero, runs the whole
 * destruction in one call.
 */
#include "combat/EnemyCarHealth.h"

#include "engine/core/SceneObject.h"
#include "engine/kits/MinimapItem.h"
#include "hero/Manager.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(EnemyCarHealth, Component, GS_MF(EnemyCarHealth, RecieveDamage))

void EnemyCarHealth::Start() { Health = kMaxHealth; }

void EnemyCarHealth::RecieveDamage(float DamageAmount) {
    Health -= DamageAmount;
    // Exactly 0 is lethal. Hits of 40 take 100 to 60, 20 and -20, so the third destroys the car.
    if (Health > 0.0f || once) return;
    if (MinimapItem* item = GetComponentInChildren<MinimapItem>(true)) item->Hide();
    // Set before anything that may fail, so a second lethal hit never counts a second kill.
    once = true;
    if (Manager* m = Manager::Instance.Get()) {
        m->KillCount += 1;
        // The kill must be added first, or the level check would miss this car.
        m->LevelCompleteCondition();
    }
    Scene& scene = gameObject().scene();
    const Vec3 at = transform().position();
    const Quat rotation = transform().rotation();
    if (DestroyedCar) scene.Instantiate(DestroyedCar, at, rotation);
    if (ExplosionParticle) scene.Instantiate(ExplosionParticle, at, rotation);
    SceneObject::Destroy(&gameObject());
}

}  // namespace game
