// AIAttackBehaviour: on an attack state of a melee enemy's animator; opens the hit box that the
// attack uses while the state plays and closes it when the state ends.
#pragma once

#include "engine/animation/StateMachineBehaviour.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsTypes.h"
#include "game_flow/SceneContract.h"

namespace game {

class BaseBehaviour;
class AIHitBoxDamage;

class AIAttackBehaviour : public engine::StateMachineBehaviour {
public:
    engine::LayerMask EnemyLayerMask = 0;
    int EnemyLayer = contract::kHeroLayer;
    float DamageAmount = 20.0f;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;

    int hitBoxNumber() const { return HitBoxNumber; }

private:
    int HitBoxNumber = 0;
    int animationIndex = 0;
    engine::Ref<BaseBehaviour> Controller;
    engine::Ref<AIHitBoxDamage> Damage;
    bool bound_ = false;
    bool resolved_ = false;
};

}  // namespace game
