// HeroHitFeedback: what the player sees and feels when the hero is struck. It watches the hero's
// health pool, so every route of damage shows: the screen flashes red (the harder the hit, the
// brighter), the screen edge on the side the hit came from glows for a moment, a pale trail on
// the health bar shows what was lost and drains after it, a blow from close by shoves the hero
// back out of reach, and the game holds still for an instant.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"

namespace game {

class HealthManager;
class Knockback;

class HeroHitFeedback : public engine::Component {
public:
    engine::Ref<HealthManager> Health;
    engine::Ref<engine::Image> Flash;  // full-screen overlay
    // Edge glows, by the side of the screen they show a hit from: ahead, right, behind, left.
    engine::Ref<engine::Image> EdgeFront, EdgeRight, EdgeBack, EdgeLeft;
    engine::Ref<engine::Image> Trail;  // behind the health bar, the health just lost
    engine::Ref<Knockback> Push;       // on the robot

    float FlashAlpha = 0.28f;    // of a light hit; a blow of 100 adds as much again
    float FlashFade = 0.35f;     // seconds
    float EdgeAlpha = 0.85f;
    float EdgeFade = 1.0f;       // seconds
    float TrailDelay = 0.4f;     // seconds the trail holds before it drains
    float TrailSpeed = 0.6f;     // of the bar per second
    float ShoveReach = 4.0f;     // a hit from closer than this shoves the hero
    float ShoveFrom = 50.0f;     // and only one this heavy (a blow, not a laser's sting)
    float PauseFrom = 20.0f;     // the game holds only on a hit this heavy
    float ShoveDistance = 2.0f;  // metres
    float ShoveTime = 0.3f;      // seconds
    float PauseSeconds = 0.09f;  // real seconds the game holds on a hit

    // The side weights (ahead, right, behind, left) of a hit from `origin` on a hero at `hero`,
    // seen by a camera looking along `view`: 1 straight on a side, shared between two on a
    // diagonal.
    static engine::Vec4 SideWeights(const engine::Vec3& hero, const engine::Vec3& origin, const engine::Vec3& view);

    void Start() override;
    void LateUpdate() override;

private:
    void OnHit(float amount);
    engine::Vec3 HeroPosition() const;
    static void SetAlpha(engine::Image* image, float alpha);

    float last_ = 0.0f;
    float flash_ = 0.0f;        // current flash alpha
    engine::Vec4 edges_{};      // current edge alphas
    float trailHoldUntil_ = 0.0f;
};

}  // namespace game
