/*
 * Decides whether the player's car hit this object hard enough, and what that costs it.
 * FixedUpdate keeps the object's own velocity for each physics step, and a contact adds it to the
 * relative velocity to recover the player's speed. The components found on the object then choose
 * between a paid wreck, plain damage and an unpaid wreck.
 */
#include "combat/DestroyCars.h"

#include "enemies/AIBehaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/kits/AIDriver.h"
#include "engine/kits/MinimapItem.h"
#include "engine/kits/Vehicle.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "game_flow/SaveData.h"
#include "game_flow/SceneContract.h"
#include "game_flow/Tov_SaveLoad.h"
#include "hero/Manager.h"

namespace game {

using namespace engine;

namespace {
void Spawn(Scene& scene, const PrefabRef& prefab, const Transform& at) {
    if (prefab) scene.Instantiate(prefab, at.position(), at.rotation());
}
}  // namespace

void DestroyCars::FixedUpdate() {
    // Mirrors how contacts measure relative velocity: a kinematic body counts as standing still.
    RigidBody* rb = GetComponent<RigidBody>();
    velocityBeforeStep_ = rb && !rb->isKinematic ? rb->velocity() : Vec3::Zero();
}

float DestroyCars::SpeedBeforeContact(const Collision& collision) const {
    // Relative velocity is the other side's minus our own, so adding our own leaves the other's.
    // Player at 20 m/s behind a car doing 5: 15 + 5 = 20 m/s, or 72 km/h, a ram although they
    // close at only 54.
    return (collision.relativeVelocity + velocityBeforeStep_).Magnitude() * Vehicle::kMsToKmh;
}

void DestroyCars::OnCollisionEnter(const Collision& collision) {
    SceneObject* other = collision.gameObject;
    if (wrecked_ || !other || !other->CompareTag(contract::kPlayerTag)) return;
    if (!other->GetComponent<Vehicle>()) return;
    CurrentSpeed = SpeedBeforeContact(collision);
    // Exactly 60 is not a ram; the negated test also turns away a speed that is not a number.
    if (!(CurrentSpeed > kRamSpeed)) return;

    Scene& scene = gameObject().scene();
    if (GetComponent<AIDriver>()) {
        wrecked_ = true;
        Spawn(scene, ExpolisionPareticles, transform());
        Spawn(scene, DestroyedObj, transform());
        if (MinimapItem* item = GetComponentInChildren<MinimapItem>(true)) item->Hide();
        Manager* m = Manager::Instance.Get();
        if (m) m->KillCount += 1;
        Tov_SaveLoad::CreditCoins(kWreckCoins);
        // Comes after the kill is added, so the check counts this wreck.
        if (m) m->LevelCompleteCondition();
        SceneObject::Destroy(&gameObject());
        return;
    }
    // This branch leaves wrecked_ unset, so a surviving enemy can be rammed again for another 200.
    if (AIBehaviour* ai = GetComponent<AIBehaviour>()) {
        ai->Damage(kAIBehaviourDamage);
        return;
    }
    wrecked_ = true;
    Spawn(scene, DestroyedObj, transform());
    Spawn(scene, ExpolisionPareticles, transform());
    gameObject().SetActive(false);
}

}  // namespace game
