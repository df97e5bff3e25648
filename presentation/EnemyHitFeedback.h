// EnemyHitFeedback: an enemy shows what it is doing and what it takes. When the hero's blow or
// shot lands, its body flashes white, it is shoved back a little along the street and the game
// holds still for an instant; while it winds up a blow, its body glows hot, brighter as the
// strike comes. It paints the body's "Body" material through a copy of its own.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace engine {
class SkinnedMeshRenderer;
class Animator;
}  // namespace engine

namespace game {

class HitPause;
class BaseBehaviour;
class AIBehaviour;

class EnemyHitFeedback : public engine::Component {
public:
    engine::Color FlashColor{1.0f, 1.0f, 1.0f, 1.0f};
    float FlashTime = 0.1f;                          // seconds
    engine::Color GlowColor{1.0f, 0.42f, 0.08f, 1.0f};  // the wind-up's heat
    float ShoveDistance = 0.7f;                       // metres; 0 for what stands fixed
    float ShoveTime = 0.15f;                          // seconds
    float PauseSeconds = 0.05f;                       // real seconds the game holds on a hit

    // The colour the body is drawn in now, and whether it glows (tests, the gallery).
    engine::Color BodyColor() const;
    bool BodyGlows() const;
    // 0 to 1 through a wind-up state, 0 outside one.
    float WindUp() const;

    void Start() override;
    void LateUpdate() override;

private:
    float CurrentHealth() const;
    void Paint();

    engine::Ref<engine::SkinnedMeshRenderer> body_;
    engine::Ref<engine::Animator> anim_;
    // Found once: the health is read every frame.
    engine::Ref<BaseBehaviour> melee_;
    engine::Ref<AIBehaviour> ranged_;
    engine::MaterialRef paint_;
    engine::Color base_;
    float last_ = 0.0f;
    float flashLeft_ = 0.0f;
    float shoveLeft_ = 0.0f;
    engine::Vec3 shoveSpeed_;
};

}  // namespace game
