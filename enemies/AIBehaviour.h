// AIBehaviour: a frame-driven ranged or flying enemy with three bodies (Ground walker on the
// navigation mesh, Static turret, Fly drone along a route) and four attacks (lasers, bullets from
// the weapon kit's pool, a melee blow, a kamikaze dive). It detects the hero with two sphere
// tests every 0.1 s and has its own health and death.
//
// Damage chain: dealer -> Damage (direct call or by-name "Damage") -> health and bar tween -> at
// 0 Dead() once: coins in free roam, kill count, blast, then a falling wreck that is cleared away
// after 8 s (Fly) or a switch-off after 2 s (Ground, Static).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Scene.h"
#include "game_flow/SceneContract.h"

namespace engine {
class Animator;
class AudioSource;
class Collider;
class Image;
class NavAgent;
class WeaponController;
}  // namespace engine

namespace game {

class WaypointProgressTrackerAI;

class AIBehaviour : public engine::Component {
public:
    enum class Catogary : int32_t { Ground = 0, Static = 1, Fly = 2 };

    struct Movement {
        float MoveSpeed = 2.0f;
        float RunSpeed = 3.0f;
    };

    struct Shoot {
        enum class ShootBehaviour : int32_t { Laser = 0, Bullet = 1, Melee = 2, Drone_Kamikaze = 3 };
        enum class ShootType : int32_t { WeaponSystem = 0, Custom = 1 };

        float ShootRange = 50.0f;
        float DetectRange = 100.0f;
        engine::LayerMask TargetMask = contract::kHeroMask;
        ShootBehaviour _behaviour = ShootBehaviour::Laser;
        float FireRate = 3.0f;
        float LaserTime = 3.0f;
        ShootType _shootType = ShootType::WeaponSystem;
        engine::PrefabRef Bullet;  // laser beam template, one copy per shoot point
        std::vector<engine::Ref<engine::Transform>> ShootPoints;
        std::vector<engine::Ref<engine::Transform>> Lasers;
        engine::Ref<engine::WeaponController> Controller;  // not used by the enemy
        std::vector<engine::Ref<engine::Transform>> SpawnPoint;
        engine::PrefabRef _Bullet;  // from the weapon kit's pool
        float _ShootForce = 0.0f;
    };

    struct Animation {
        std::string Idle = "Idle";
        std::string Walk = "Walk";
        std::string Chase = "Chase";
        std::string Attack = "Attack";  // not read: the attack uses the trigger "Attack"
        std::string Dead = "Dead";
    };

    struct TargetLook {
        engine::Ref<engine::Transform> LookObject;
        float LookSpeed = 100.0f;
        engine::Ref<engine::Transform> Target;
    };

    struct Health {
        bool isAlive = true;
        float MaxHealth = 200.0f;
        float CurrentHealth = 0.0f;
        float Damage = 10.0f;
        engine::Ref<engine::Image> FG;
        engine::PrefabRef DeadBlast;
    };

    struct ReadOnlyObjects {
        engine::Ref<WaypointProgressTrackerAI> Tracker;
        engine::Ref<engine::Animator> Anim;
        engine::Ref<engine::NavAgent> Agent;
        bool Attack = false;
        std::vector<engine::Ref<engine::Animator>> GunsAnim;
        float currentTime = 0.0f;
    };

    static constexpr float kDetectInterval = 0.1f;
    static constexpr float kDeactivateDelay = 2.0f;
    // A drone's wreck lies this long after its death before it is cleared away.
    static constexpr float kFlyWreckTime = 8.0f;
    static constexpr float kBlastHeight = 1.0f;
    static constexpr int kKillCoins = 50;
    static constexpr float kHealthBarTween = 0.25f;

    Catogary _catogary = Catogary::Ground;
    bool CanMove = true;
    Movement _move;
    Shoot _shoot;
    Animation _anim;
    TargetLook _targetLook;
    Health _health;
    engine::Ref<engine::SceneObject> Turret;
    ReadOnlyObjects _debug;
    engine::WaitSeconds Sec{kDetectInterval};
    bool isShootingLaser = false;
    float laserCount = 0.0f;
    engine::Ref<engine::AudioSource> NormalScene;
    engine::Ref<engine::AudioSource> FightScene;
    engine::Ref<engine::AudioSource> AttackSource;
    engine::Ref<engine::SceneObject> Bullets;

    void Damage(float DamageAmount);
    void Dead();
    void Attack();
    void DoShoot();
    void ConfigureNavMesh(float Speed);
    std::vector<engine::Ref<engine::Animator>> FindGun() const;
    static engine::Transform* FindClosetTarget(const std::vector<engine::Collider*>& Targets);
    void LookAtCustomY(float Smoothvalue, const engine::Transform& target, engine::Transform& Self) const;
    void LookAtCustomX(float Smoothvalue, const engine::Transform& target, engine::Transform& Self) const;
    void LookAtCustomZ(float Smoothvalue, const engine::Transform& target, engine::Transform& Self) const;

    engine::Sequence DetectTarget();
    engine::Sequence DeactiveDelay();
    // A drone's wreck: switched off kFlyWreckTime after its death.
    engine::Sequence RemoveWreck();

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    GS_METHODS();

private:
    void Roam();
    void CloseIn(engine::Transform& target);
    void InRange(engine::Transform& target);
    void SetLasers(bool on);
    void PlayAnim(const std::string& state);
    void Trigger(const char* trigger);
    void SendDamageToTarget();
    bool HasSolidCollider() const;
    void LookAtCustom(float Smoothvalue, const engine::Transform& target, engine::Transform& Self, int keep) const;

    std::vector<engine::Collider*> hits_;  // reused query storage
};

}  // namespace game
