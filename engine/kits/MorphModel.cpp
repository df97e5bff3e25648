/*
 * Turns one blend value into a pose for each part, easing the part within its own share of the
 * blend. LateUpdate reads the animator's state on layer 0 and hands its normalized time, or one
 * minus it, to SetBlend, so the pose follows the clip and stays as it was in other states.
 */
#include "engine/kits/MorphModel.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
float SmoothStep(float t) { return t * t * (3.0f - 2.0f * t); }
}  // namespace

void MorphModel::SetBlend(float value) {
    blend_ = math::Clamp01(value);
    for (const MorphPart& p : parts) {
        Transform* t = p.part.Get();
        if (!t) continue;
        const float span = p.end - p.start;
        // With start 0.25 and end 0.75, a blend of 0.5 gives 0.5, and 0.75 or more gives 1. A span
        // too small to divide by becomes a step: the part jumps to B once the blend reaches `end`.
        const float local = span > kEpsilon ? math::Clamp01((blend_ - p.start) / span) : (blend_ >= p.end ? 1.0f : 0.0f);
        const float k = SmoothStep(local);
        t->SetLocalPosition(p.positionA + (p.positionB - p.positionA) * k);
        t->SetLocalRotation(Slerp(Quat::Euler(p.eulerA), Quat::Euler(p.eulerB), k));
        t->SetLocalScale(p.scaleA + (p.scaleB - p.scaleA) * k);
    }
}

void MorphModel::Start() { SetBlend(blend_); }

void MorphModel::LateUpdate() {
    const Animator* anim = GetComponent<Animator>();
    if (!anim) return;
    const AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo(0);
    // SetBlend clamps, so a time past 1 holds the end shape.
    if (info.IsName(toBState)) SetBlend(info.normalizedTime);
    else if (info.IsName(toAState)) SetBlend(1.0f - info.normalizedTime);
}

std::shared_ptr<AnimatorController> MorphModel::MakeController(const std::string& name, Name toBBool, Name toABool,
                                                               Name toBState, float toBLength, Name toAState,
                                                               float toALength) {
    auto c = std::make_shared<AnimatorController>(name);
    c->AddBool(toBBool).AddBool(toABool);
    AnimatorLayer& base = c->AddLayer("Base Layer");
    base.AddState("Idle", 1.0f, true);
    base.AddState(toBState, toBLength, false);
    base.AddState(toAState, toALength, false);
    base.AddAnyStateTransition(toBState, 0.0f).When(ConditionMode::If, toBBool);
    base.AddAnyStateTransition(toAState, 0.0f).When(ConditionMode::If, toABool);
    return c;
}

}  // namespace engine
