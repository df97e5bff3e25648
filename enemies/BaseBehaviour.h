// BaseBehaviour: the melee enemy's brain. A timed state loop over State (Idle, Rampage, Patrol,
// Chase, Attack, Dead) steers the navigation agent, plays animator states by name and requests
// the next state. It sees through its FieldOfView, takes damage by the by-name messages
// "Damage", "ApplyDamage" and "RecieveDamage", and at zero health counts a kill, pays coins in
// free roam, plays its death effects and is removed 3 s later. Also the base of the gunner.
//
// Damage chain: dealer -> RecieveDamage -> hit reaction (none while the special plays), health,
// bar tween -> at 0 go to Dead (a special under way ends at once) -> the next Dead tick runs
// Dead() once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/AnimatorStateInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Scene.h"
#include "enemies/AIBehaviourInterface.h"
#include "enemies/ColliderType.h"
#include "enemies/State.h"
#include "game_flow/SceneContract.h"

namespace engine {
class Animator;
class NavAgent;
class Collider;
class RigidBody;
class ParticleSystem;
class Image;
}  // namespace engine

namespace game {

class FieldOfView;
class AIHitBoxDamage;
class MeleePacing;

class BaseBehaviour : public engine::Component, public AIBehaviourInterface<float> {
public:
    enum class AnimationNameAttack : int32_t { Attack1 = 0, Attack2 = 1, Attack3 = 2 };
    // The animator state named by an attack row.
    static const char* AttackStateName(AnimationNameAttack a);

    // A redirection: a request for StateToWork enters NextState instead, unless `value` is set.
    struct UsingState {
        State StateToWork = State::Idle;
        State NextState = State::Idle;
        bool value = false;
    };
    // One attack state: the hit box it opens and the damage that hit box carries.
    struct AnimationOverrideBaseAttack {
        AnimationNameAttack ClipName = AnimationNameAttack::Attack1;
        ColliderType Type = ColliderType::RightHand;
        engine::Name Clip;  // not read
        float Damage = 0.0f;
    };

    // Range within which the special attack is queued and performed (units).
    static constexpr float kSpecialRange = 15.0f;
    // Seconds from the special animation's start to the follow-up attack.
    static constexpr float kAttackAgainDelay = 2.0f;
    // The enemy's object is removed this long after death.
    static constexpr float kRemoveAfterDeath = 3.0f;
    static constexpr float kExplosionHeight = 3.0f;
    static constexpr int kBossCoins = 120;
    static constexpr int kEnemyCoins = 50;
    static constexpr int kBlowDamage = 100;

    State AttackState = State::Idle;
    float UpdateDelay = 0.25f;
    float AnimationSpeed = 1.0f;
    engine::Ref<engine::Animator> Anim;
    engine::LayerMask EnemyLayerMask = contract::kHeroMask;
    int EnemyLayer = contract::kHeroLayer;
    float Speed = 1.0f;
    engine::Ref<engine::NavAgent> Agent;
    float DetectionRange = 200.0f;
    float AttackRange = 20.0f;
    float AttackDelay = 3.0f;
    engine::Ref<FieldOfView> View;
    std::vector<AnimationOverrideBaseAttack> BaseAttackAnimationOverrideController;
    std::string IdleState = "Idle";
    std::string WalkState = "Walk";
    std::string DeadState = "Dead";
    std::string SpecialState = "Special";
    std::string HitState = "Hit";
    int AttackNumber = 0;
    bool useSpecial = false;
    float SpecialDamage = 300.0f;  // not read
    engine::Ref<engine::ParticleSystem> SpecialParticle;
    float SpecialAttackDelay = 2.0f;
    std::vector<UsingState> StateConditions;
    std::vector<engine::Ref<engine::Collider>> HitBox;
    std::vector<engine::Ref<AIHitBoxDamage>> HitBoxDamageCache;
    engine::Ref<engine::Image> FG;
    float Health = 100.0f;
    bool Boss = false;
    bool isDead = false;
    engine::Ref<engine::Transform> Pelvis;
    bool useAnimation = false;  // no effect: the ragdoll is gathered whenever Pelvis is set
    engine::Event EventDead;
    float DelayTime = 2.0f;
    engine::Event DelayedEventDead;
    engine::PrefabRef ExplosinParticles;
    engine::Ref<engine::SceneObject> particle;
    float wanderRadius = 20.0f;
    float wanderTimer = 5.0f;

    // --- State handlers ---
    void Idle() override;
    void Rampage() override;
    void Patrol() override;
    void Chase() override;
    void Attack() override;
    void Dead() override;
    void RecieveDamage(float DamageAmount) override;
    // Declared by the interface; there is no wandering state.
    void Wander() override;

    void UpdateState(State NextState);
    bool ChangeState(State NextState);

    void StartAttack();
    void StopAttack();
    void ResetAnimator();
    void AttackAgain();
    void SpecialAttack();
    void StartFireThrow();
    void StopFireThrow();
    // The melee blow on the hero (animation event or a special hit box's TriggerEnter).
    void GiveDamage();
    void LookAtCustom(const engine::Transform& Target);
    static engine::Vec3 RandomNavSphere(const engine::Vec3& origin, float dist, int layermask);
    // The random point RandomNavSphere looks up: inside a sphere of `dist` round `origin`.
    static engine::Vec3 RandomSpherePoint(const engine::Vec3& origin, float dist);

    void RagdollActive(bool value);
    void RetrieveAllCollider();
    void DisableAllCollider();
    int GiveIndex(const engine::AnimatorStateInfo& Info) const;
    int GiveIndex(ColliderType Type) const;

    void Damage(float Amount) { RecieveDamage(Amount); }
    void ApplyDamage(float Amount) { RecieveDamage(Amount); }

    engine::Sequence UpdateEnum();
    engine::Sequence DelayCall(float delay);

    float maxHealth() const { return MaxHealth; }
    float wanderAccumulator() const { return timer; }
    const std::vector<engine::Ref<engine::RigidBody>>& ragdollBodies() const { return body; }
    const std::vector<engine::Ref<engine::Collider>>& ragdollColliders() const { return Col; }

    void Awake() override;
    void OnEnable() override;

    GS_METHODS();

protected:
    void Play(const std::string& state);
    // Distance from the enemy to `t`.
    float DistanceTo(const engine::Transform& t) const;
    void Tick();
    // Starts a fresh state loop, ending one that may still wait.
    void StartLoop();

    bool isStarted = false;
    engine::WaitSeconds WaitDelay{0.0f};

private:
    float MaxHealth = 0.0f;
    std::vector<engine::Ref<engine::RigidBody>> body;
    std::vector<engine::Ref<engine::Collider>> Col;
    float timer = 0.0f;
    bool once = false;
    bool inSpecial_ = false;  // from the special's start to StopFireThrow: no tick runs
    engine::SequenceHandle loop_;
    engine::Ref<MeleePacing> pacing_;  // sharing the hero with other brawlers; none: own cadence
    // The Attack tick and the Chase step when a MeleePacing shares the hero out.
    void PacedAttackTick(MeleePacing& pacing);
    bool PacedChase(MeleePacing& pacing, engine::Transform& target);
};

}  // namespace game
