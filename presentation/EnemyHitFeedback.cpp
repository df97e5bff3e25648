#include "presentation/EnemyHitFeedback.h"

#include <algorithm>

#include "combat/HitPause.h"
#include "enemies/AIBehaviour.h"
#include "enemies/BaseBehaviour.h"
#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game_flow/SceneContract.h"
#include "hero/Manager.h"

namespace game {

using namespace engine;

namespace {
Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// From this much wind-up on the body is drawn glowing, unlit: it reads in shade and at a distance.
constexpr float kGlowsFrom = 0.35f;
// The shove's probe: a ball about the body's girth at its middle, which stops this far short of
// a wall.
constexpr float kShoveProbeHeight = 1.0f;
constexpr float kShoveProbeRadius = 0.4f;
constexpr float kShoveClearance = 0.1f;
}  // namespace

float EnemyHitFeedback::CurrentHealth() const {
    if (const BaseBehaviour* melee = melee_.Get()) return melee->Health;
    if (const AIBehaviour* ranged = ranged_.Get()) return ranged->_health.CurrentHealth;
    return 0.0f;
}

void EnemyHitFeedback::Start() {
    body_ = GetComponentInChildren<SkinnedMeshRenderer>(true);
    anim_ = GetComponent<Animator>();
    melee_ = GetComponent<BaseBehaviour>();
    ranged_ = GetComponent<AIBehaviour>();
    base_ = Color{0.6f, 0.6f, 0.6f, 1.0f};
    if (SkinnedMeshRenderer* r = body_.Get()) {
        if (r->material) {
            base_ = r->material->color;
        } else if (r->model) {
            for (const ModelMaterial& m : r->model->materials)
                if (m.name == "Body") base_ = m.baseColor;
        }
        paint_ = MakeMaterial(gameObject().name() + "Paint", base_);
        r->material = paint_;
    }
    last_ = CurrentHealth();
}

float EnemyHitFeedback::WindUp() const {
    const Animator* a = anim_.Get();
    if (!a) return 0.0f;
    static const Name kWindups[] = {"Windup1", "Windup2", "Windup3"};
    const Name current = a->CurrentStateName(0);
    if (std::find(std::begin(kWindups), std::end(kWindups), current) == std::end(kWindups)) return 0.0f;
    return std::clamp(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f, 1.0f);
}

Color EnemyHitFeedback::BodyColor() const { return paint_ ? paint_->color : base_; }
bool EnemyHitFeedback::BodyGlows() const { return paint_ && paint_->emissive; }

void EnemyHitFeedback::Paint() {
    if (!paint_) return;
    if (flashLeft_ > 0.0f) {
        paint_->color = FlashColor;
        paint_->emissive = true;
        return;
    }
    const float w = WindUp();
    paint_->color = w > 0.0f ? Lerp(base_, GlowColor, 0.4f + 0.6f * w) : base_;
    paint_->emissive = w >= kGlowsFrom;
}

void EnemyHitFeedback::LateUpdate() {
    const float health = CurrentHealth();
    if (health < last_) {
        flashLeft_ = FlashTime;
        HitPause::Request(PauseSeconds);
        // Shoved straight away from the hero; the navigation agent keeps it on the streets.
        const Manager* m = Manager::Instance.Get();
        const SceneObject* hero = m ? m->PlayerRobot.Get() : nullptr;
        if (hero && ShoveDistance > 0.0f && ShoveTime > 0.0f) {
            Vec3 away = transform().position() - hero->transform().position();
            away.y = 0.0f;
            if (away.SqrMagnitude() > 1e-6f) {
                shoveSpeed_ = away.Normalized() * (ShoveDistance / ShoveTime);
                shoveLeft_ = ShoveTime;
            }
        }
    }
    last_ = health;
    const float dt = Time::deltaTime();
    flashLeft_ = std::max(0.0f, flashLeft_ - dt);
    if (shoveLeft_ > 0.0f && health > 0.0f) {
        const float step = std::min(shoveLeft_, dt);
        shoveLeft_ -= step;
        // The shove moves the transform itself, past the physics: stopped short of a wall it would
        // otherwise put the enemy inside a building, where it shoots out and no shot reaches it.
        const Vec3 move = shoveSpeed_ * step;
        const float length = move.Magnitude();
        RaycastHit hit;
        if (length > 0.0f &&
            Physics::SphereCast(transform().position() + Vec3::Up() * kShoveProbeHeight, kShoveProbeRadius, move / length,
                                hit, length + kShoveClearance, contract::kSolidMask, QueryTriggerInteraction::Ignore)) {
            transform().SetPosition(transform().position() + move / length * std::max(0.0f, hit.distance - kShoveClearance));
            shoveLeft_ = 0.0f;
        } else {
            transform().SetPosition(transform().position() + move);
        }
    }
    Paint();
}

}  // namespace game
