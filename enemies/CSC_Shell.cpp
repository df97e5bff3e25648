/*
 * Runs a shell's life as a timed sequence beside a trigger handler. They share checkCol: the
 * sequence sets it after the arming delay and the first contact clears it. Both paths destroy the
 * object, so the earlier one decides.
 */
#include "enemies/CSC_Shell.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace game {

using namespace engine;

void CSC_Shell::Start() {
    StartSequence(Life());
}

Sequence CSC_Shell::Life() {
    co_await WaitSeconds(kArmDelay);
    checkCol = true;
    co_await WaitSeconds(lifeTime);
    SceneObject::Destroy(&gameObject());
}

void CSC_Shell::OnTriggerEnter(Collider& /*other*/) {
    if (!checkCol) return;
    // Once only: several contacts can arrive in the same physics step.
    checkCol = false;
    exploded_ = true;
    if (ParticleSystem* fx = m_ExplosionParticles.Get()) fx->Play();
    if (AudioSource* boom = m_ExplosionAudio.Get()) boom->Play();
    if (RigidBody* body = GetComponent<RigidBody>()) {
        body->SetVelocity(Vec3::Zero());
        body->SetAngularVelocity(Vec3::Zero());
        body->isKinematic = true;  // an exploded shell stays where it burst
    }
    if (Collider* col = GetComponent<Collider>()) col->SetEnabled(false);
    if (Renderer* look = GetComponentInChildren<Renderer>()) look->SetEnabled(false);
    // Life() keeps running: with the defaults a burst at 1 s would last until 3 s, yet the
    // lifetime removes the shell at 2.2 s.
    SceneObject::Destroy(&gameObject(), kExplodedLife);
}

}  // namespace game
