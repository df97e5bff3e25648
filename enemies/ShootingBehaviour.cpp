/*
 * Fires one aimed bullet per InstantiateBullet call: the muzzle turns to a randomly displaced aim
 * point, the prefab is spawned with the muzzle's pose, pushed and armed, and then the view's
 * target is checked. While the target still stands, the state is left alone; otherwise the enemy
 * goes back to chasing with its view switched on and emptied.
 */
#include "enemies/ShootingBehaviour.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "enemies/EnemyLinks.h"
#include "enemies/FieldOfView.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(ShootingBehaviour, BaseBehaviour, GS_M(ShootingBehaviour, InstantiateBullet))

Vec3 ShootingBehaviour::FindTargetPositionUsingAccuracy(const Vec3& targetPos) const {
    // With accuracy 0.5 and AccuracyRange 10 the spread is 5, so x and y each grow by 0 to 5;
    // accuracy 1 gives no error. The error follows the world axes, not the line of fire.
    const float spread = (1.0f - accuracy) * AccuracyRange;
    // One-sided: shots land on the positive x and y side of the aim point.
    return {Random::Range(targetPos.x, targetPos.x + spread), Random::Range(targetPos.y, targetPos.y + spread),
            targetPos.z};
}

void ShootingBehaviour::InstantiateBullet() {
    Transform& muzzle = LookObject->transform();
    FieldOfView& view = *View;
    if (Transform* aim = view.LookAt.Get()) {
        muzzle.LookAt(FindTargetPositionUsingAccuracy(aim->position()));
    } else if (Transform* target = view.Target.Get()) {
        // The collider's centre is preferred because a transform's origin need not be the middle
        // of the body.
        auto* col = target->gameObject().GetComponent<Collider>();
        Vec3 centre = col ? col->bounds().center : target->position();
        muzzle.LookAt(FindTargetPositionUsingAccuracy(centre));
    }

    // Without a prefab or a spawned object, the sound and the target check below still run.
    if (Bullet)
        if (SceneObject* shot = gameObject().scene().Instantiate(Bullet, muzzle.position(), muzzle.rotation())) {
            if (auto* body = shot->GetComponent<RigidBody>())
                body->AddForce((muzzle.forward() + Offset) * BulletForce, ForceMode::Impulse);
            EnemyLinks::ArmEnemyBullet(*shot, EnemyLayer, EnemyLayerMask, ShootDamage, &gameObject());
        }
    if (AudioSource* s = Source.Get(); s && Clip) s->PlayOneShot(Clip);

    Transform* target = view.Target.Get();
    if (target) {
        // A target with no parent counts as present; one with a parent needs its own active flag
        // and its parent's.
        Transform* parent = target->parent();
        if (!parent || (target->gameObject().activeSelf() && parent->gameObject().activeSelf())) return;
    }
    // The target is gone: fall back to chasing and look again.
    UpdateState(State::Chase);
    view.SetEnabled(true);
    view.Target = nullptr;
    view.LookAt = nullptr;
}

}  // namespace game
