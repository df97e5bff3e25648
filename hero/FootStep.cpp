/*
 * Awake builds the one audio source that both foot handlers share.
 */
#include "hero/FootStep.h"

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(FootStep, Component, GS_M(FootStep, RightFoot), GS_M(FootStep, LeftFoot))

void FootStep::Awake() {
    SceneObject* child = gameObject().scene().CreateObject("FootStepSound", &transform());
    AudioSource& s = child->AddComponent<AudioSource>();
    s.playOnAwake = false;
    // Copied once: changing the field later does not alter the source.
    s.volume = volume;
    Source = &s;
}

void FootStep::RightFoot() {
    // One-shots overlap, so quick steps do not cut each other off.
    if (RightFootClip) Source->PlayOneShot(RightFootClip);
}

void FootStep::LeftFoot() {
    if (LeftFootClip) Source->PlayOneShot(LeftFootClip);
}

}  // namespace game
