/*
 * Spawns a shell at the muzzle and pushes it with a force made of a random part and a forward
 * part. The audio source is looked up once at start and used on every shot. Without a template the
 * shot ends before anything is spawned.
 */
#include "enemies/CSC_weaponFire.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(CSC_weaponFire, Component, GS_M(CSC_weaponFire, fire))

void CSC_weaponFire::Start() {
    m_AudioSource = GetComponentInParent<AudioSource>();
}

void CSC_weaponFire::fire() {
    if (!Shell) {
        Log::Error("CSC_weaponFire on " + name() + " has no shell template to fire.");
        return;
    }
    const Transform& muzzle = *Gun_End;
    SceneObject* shell = gameObject().scene().Instantiate(Shell, muzzle.position(), muzzle.rotation());

    // Drawn x, y, z in this order so a seeded run repeats its spread.
    const float x = Random::Range(-randomDir, randomDir);
    const float y = Random::Range(-randomDir, randomDir);
    const float z = Random::Range(-randomDir, randomDir);
    // The spread is added along world axes; at the defaults, 20 across against 5000 forward turns
    // the shot by about 0.2 degrees.
    const Vec3 force = Vec3{x, y, z} + muzzle.forward() * shellSpeed;
    // A null shell takes the error branch too, and smoke and sound still follow.
    if (RigidBody* body = shell ? shell->GetComponent<RigidBody>() : nullptr)
        body->AddForce(force, ForceMode::Force);  // a push over one physics step, not an impulse
    else
        Log::Error("CSC_weaponFire on " + name() + ": the shell has no rigid body to push.");

    if (ParticleSystem* smoke = m_smokeBarrel.Get()) smoke->Play();
    if (AudioSource* source = m_AudioSource.Get()) source->PlayOneShot(soundFire);
}

}  // namespace game
