/*
 * Polls the motor's grounded flag each frame; leaving the ground clears canBlast, which otherwise
 * blocks a repeat.
 */
#include "hero/NovaEffect.h"

#include "engine/core/SceneObject.h"
namespace game {

using namespace engine;

void NovaEffect::Awake() { _character = GetComponent<TPCharacter>(); }

void NovaEffect::Update() {
    if (!_character->m_IsGrounded) {
        canBlast = false;
        return;
    }
    if (canBlast) return;
    NovaBlast->Play();
    canBlast = true;
}

}  // namespace game
