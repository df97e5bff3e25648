// ShootingBehaviour: the gunner. The melee state machine unchanged, plus InstantiateBullet, which
// the attack animations call by name to fire an aimed physical bullet with a one-sided random
// aim error.
#pragma once

#include "engine/audio/AudioClip.h"
#include "enemies/BaseBehaviour.h"

namespace engine {
class AudioSource;
}

namespace game {

class ShootingBehaviour : public BaseBehaviour {
public:
    engine::Ref<engine::SceneObject> LookObject;   // the muzzle
    engine::Ref<engine::SceneObject> LookObject1;  // not used
    engine::PrefabRef Bullet;                      // carries a BulletAttribute
    float BulletForce = 1000.0f;
    float ShootDamage = 50.0f;
    float accuracy = 0.5f;  // 1 is perfect
    float AccuracyRange = 10.0f;
    engine::Ref<engine::AudioSource> Source;
    engine::AudioClipRef Clip;
    engine::Vec3 Offset{};

    void InstantiateBullet();
    engine::Vec3 FindTargetPositionUsingAccuracy(const engine::Vec3& targetPos) const;

    GS_METHODS();
};

}  // namespace game
