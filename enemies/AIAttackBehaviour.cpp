/*
 * Finds which hit box and damage an attack state uses, then enables that collider and arms its
 * AIHitBoxDamage on entry and switches both off on exit. The lookups run once and are remembered
 * by `bound_` and `resolved_`, so later edits to the attack row's damage are not picked up.
 */
#include "enemies/AIAttackBehaviour.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorStateInfo.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "enemies/AIHitBoxDamage.h"
#include "enemies/BaseBehaviour.h"

namespace game {

using namespace engine;

void AIAttackBehaviour::OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int /*layer*/) {
    // Without a BaseBehaviour nothing is marked as bound, so the next entry tries again.
    if (!bound_) {
        auto* controller = animator.GetComponent<BaseBehaviour>();
        if (!controller) return;
        Controller = controller;
        EnemyLayer = controller->EnemyLayer;
        EnemyLayerMask = controller->EnemyLayerMask;
        bound_ = true;
    }
    BaseBehaviour* c = Controller.Get();
    if (!c) return;
    if (!resolved_) {
        const auto& rows = c->BaseAttackAnimationOverrideController;
        if (rows.empty() || c->HitBoxDamageCache.empty()) {
            Log::Error(c->name() + " has an attack state but no attack rows or hit boxes");
            return;
        }
        // The state gives the attack row, and the row's Type gives the hit box number, which
        // indexes both HitBoxDamageCache and HitBox; the two lists must keep the same order.
        animationIndex = c->GiveIndex(state);
        HitBoxNumber = c->GiveIndex(rows[animationIndex].Type);
        Damage = c->HitBoxDamageCache[HitBoxNumber];
        DamageAmount = rows[animationIndex].Damage;
        Log::Info(c->name() + " " + (Damage ? Damage->name() : std::string("(missing hit box)")));
        resolved_ = true;
    }
    if (HitBoxNumber < static_cast<int>(c->HitBox.size()))
        if (Collider* box = c->HitBox[HitBoxNumber].Get()) box->SetEnabled(true);
    if (AIHitBoxDamage* hit = Damage.Get()) {
        hit->Attack = true;
        hit->DamageAmount = DamageAmount;
        hit->LayerNumber = EnemyLayer;
        hit->layerMask = EnemyLayerMask;
    }
}

void AIAttackBehaviour::OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {
    BaseBehaviour* c = Controller.Get();
    // An entry that did not resolve opened nothing, so there is nothing to close.
    if (!bound_ || !c || !resolved_) return;
    if (HitBoxNumber < static_cast<int>(c->HitBox.size()))
        if (Collider* box = c->HitBox[HitBoxNumber].Get()) box->SetEnabled(false);
    if (AIHitBoxDamage* hit = Damage.Get()) hit->Attack = false;
}

}  // namespace game
