/*
 * Damage is found by comparing the health pool with last_ once a frame in LateUpdate, which calls
 * OnHit on a drop. OnHit raises the stored flash and edge levels, sets the trail's hold and asks
 * for the shove and the pause; LateUpdate then fades those levels and writes them to the images.
 * Flash and edges fade in unscaled time, while the trail holds and drains in game time.
 */
#include "presentation/HeroHitFeedback.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/HealthManager.h"
#include "combat/HitPause.h"
#include "combat/HitReport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "game_flow/SceneContract.h"
#include "hero/Knockback.h"
#include "hero/Manager.h"

namespace game {

using namespace engine;

namespace {
// A hit of this much lights the flash twice as bright as a light one.
constexpr float kHeavyHit = 100.0f;
// Sets the fade rate too: this alpha takes FlashFade seconds to reach zero, and a weaker flash
// ends sooner.
constexpr float kFlashMax = 0.6f;
// Where the nearest enemy is looked for when a hit names no origin (a laser, a blast).
constexpr float kGuessReach = 60.0f;

Vec3 Flat(Vec3 v) {
    v.y = 0.0f;
    return v;
}

std::optional<Vec3> NearestEnemy(Scene& scene, const Vec3& from) {
    std::optional<Vec3> best;
    // Starting from the reach makes it the cut-off: an enemy at 60 or beyond is not taken, and
    // with none nearer the result is empty.
    float bestD = kGuessReach;
    for (SceneObject* e : scene.FindObjectsWithTag(contract::kEnemyTag)) {
        const float d = Distance(e->transform().position(), from);
        if (d < bestD) {
            bestD = d;
            best = e->transform().position();
        }
    }
    return best;
}
}  // namespace

Vec4 HeroHitFeedback::SideWeights(const Vec3& hero, const Vec3& origin, const Vec3& view) {
    const Vec3 to = Flat(origin - hero), ahead = Flat(view);
    if (to.SqrMagnitude() < 1e-6f || ahead.SqrMagnitude() < 1e-6f) return {1, 1, 1, 1};  // on top of it
    // An origin 30 degrees to the right gives about 0.87 ahead and 0.5 right; the negative cosine
    // and sine of the opposite sides are cut to 0.
    const float a = SignedAngle(ahead, to, Vec3::Up()) * kDeg2Rad;  // positive: to the right
    const float c = std::cos(a), s = std::sin(a);
    return {std::max(0.0f, c), std::max(0.0f, s), std::max(0.0f, -c), std::max(0.0f, -s)};
}

void HeroHitFeedback::Start() {
    // With last_ still 0, damage taken before the first LateUpdate would go unnoticed.
    if (const HealthManager* h = Health.Get()) last_ = h->Health;
    SetAlpha(Flash.Get(), 0.0f);
    for (Image* e : {EdgeFront.Get(), EdgeRight.Get(), EdgeBack.Get(), EdgeLeft.Get()}) SetAlpha(e, 0.0f);
}

Vec3 HeroHitFeedback::HeroPosition() const {
    if (const Manager* m = Manager::Instance.Get()) {
        // The car stands for the hero only while it is active; otherwise the robot's position is
        // used, active or not.
        if (const SceneObject* car = m->PlayerCar.Get(); car && car->activeInHierarchy()) return car->transform().position();
        if (const SceneObject* robot = m->PlayerRobot.Get()) return robot->transform().position();
    }
    return transform().position();
}

void HeroHitFeedback::OnHit(float amount) {
    // With the default FlashAlpha a hit of 50 gives 0.28 * 1.5 = 0.42; one of 200 would give 0.84
    // and is held at 0.6.
    flash_ = std::min(kFlashMax, FlashAlpha * (1.0f + amount / kHeavyHit));
    const Vec3 hero = HeroPosition();
    std::optional<Vec3> origin = HitReport::Take();
    if (!origin) origin = NearestEnemy(gameObject().scene(), hero);
    const Camera* cam = Camera::main();
    if (origin && cam) {
        const Vec4 w = SideWeights(hero, *origin, cam->transform().forward());
        // Taking the larger value per side keeps an earlier hit's glow when the next one comes
        // from elsewhere.
        edges_ = {std::max(edges_.x, w.x), std::max(edges_.y, w.y), std::max(edges_.z, w.z), std::max(edges_.w, w.w)};
    }
    // A blow from close by throws the hero back out of the striker's reach.
    if (origin && Push && amount >= ShoveFrom && Distance(Flat(*origin), Flat(hero)) < ShoveReach)
        Push->Push(Flat(hero - *origin), ShoveDistance, ShoveTime);
    trailHoldUntil_ = Time::time() + TrailDelay;
    if (amount >= PauseFrom) HitPause::Request(PauseSeconds);
}

void HeroHitFeedback::LateUpdate() {
    const HealthManager* h = Health.Get();
    if (!h) return;
    if (h->Health < last_) OnHit(last_ - h->Health);
    // Follows healing as well, so the next hit is measured from the healed value. Changes within
    // one frame count as their net sum.
    last_ = h->Health;

    const float dt = Time::unscaledDeltaTime();
    flash_ = std::max(0.0f, flash_ - dt * kFlashMax / FlashFade);
    SetAlpha(Flash.Get(), flash_);
    const float fade = dt / EdgeFade;
    edges_ = {std::max(0.0f, edges_.x - fade), std::max(0.0f, edges_.y - fade), std::max(0.0f, edges_.z - fade),
              std::max(0.0f, edges_.w - fade)};
    SetAlpha(EdgeFront.Get(), edges_.x * EdgeAlpha);
    SetAlpha(EdgeRight.Get(), edges_.y * EdgeAlpha);
    SetAlpha(EdgeBack.Get(), edges_.z * EdgeAlpha);
    SetAlpha(EdgeLeft.Get(), edges_.w * EdgeAlpha);

    // The trail holds where the bar was, then drains down to it; it never stands below the bar.
    if (Image* trail = Trail.Get()) {
        const float bar = h->HealthBar ? h->HealthBar->fillAmount() : 0.0f;
        // Healing can lift the bar above the trail, which then jumps up to it.
        float t = std::max(trail->fillAmount(), bar);
        if (Time::time() >= trailHoldUntil_) t = std::max(bar, t - Time::deltaTime() * TrailSpeed);
        trail->SetFillAmount(t);
    }
}

void HeroHitFeedback::SetAlpha(Image* image, float alpha) {
    if (image) image->color.a = alpha;
}

}  // namespace game
