#include "combat/BulletAttribute.h"

#include "combat/HealthManager.h"
#include "combat/HitReport.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace game {

namespace {
// With no shooter known, the shot is taken to come from this far back along its flight.
constexpr float kGuessedShotReach = 10.0f;
}  // namespace

using namespace engine;

void BulletAttribute::Awake() { SceneObject::Destroy(&gameObject(), kLifeTime); }

void BulletAttribute::OnTriggerEnter(Collider& other) {
    // A stopped bullet may still touch the hero's other colliders; it hurts only once.
    if (spent_) return;
    // Fired from among the gunner's own limbs: an open hit box round the gun hand must not end it.
    if (const SceneObject* shooter = Shooter.Get(); shooter && other.transform().IsChildOf(shooter->transform()))
        return;
    if (!MaskHasLayer(targetLayerMask, other.gameObject().layer())) {
        SceneObject::Destroy(&gameObject());
        return;
    }
    spent_ = true;
    Log::Info("Bullet Collide With Player");
    if (const SceneObject* shooter = Shooter.Get()) {
        HitReport::From(shooter->transform().position());
    } else if (const RigidBody* rb = GetComponent<RigidBody>(); rb && rb->velocity().SqrMagnitude() > 0.0f) {
        HitReport::From(transform().position() - rb->velocity().Normalized() * kGuessedShotReach);
    }
    HealthManager::Instance->TakeDamage(DamageAmount);
    if (SceneObject* effect = HitEffect.Get()) effect->SetActive(true);
    if (RigidBody* rb = GetComponent<RigidBody>()) rb->SetVelocity(Vec3::Zero());
    if (transform().childCount() > 0) transform().GetChild(0)->gameObject().SetActive(false);
    SceneObject::Destroy(&gameObject(), DestroyTime);
}

}  // namespace game
