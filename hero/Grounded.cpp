#include "hero/Grounded.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "hero/NovaEffect.h"

namespace game {

using namespace engine;

void Grounded::OnCollisionEnter(const Collision& collision) {
    if (!collision.rigidbody) return;
    SceneObject& body = collision.rigidbody->gameObject();
    // Only the hero carries the blast; cars and enemies landing here are not reactions of ours.
    NovaEffect* nova = body.GetComponent<NovaEffect>();
    if (!nova) return;
    nova->NovaBlast->Play();
    if (Animator* anim = body.GetComponent<Animator>()) anim->SetTrigger("Ground");
}

}  // namespace game
