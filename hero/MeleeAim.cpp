/*
 * On a punch press Update asks Pick for an enemy and turns the hero to it at once. Pick filters
 * the tagged enemies and measures over the ground, so height differences do not count.
 */
#include "hero/MeleeAim.h"

#include "enemies/AIBehaviour.h"
#include "enemies/BaseBehaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "game_flow/SceneContract.h"
#include "hero/aimNshoot.h"

namespace game {

using namespace engine;

namespace {
constexpr float kUpright = 0.9f;

bool Standing(const SceneObject& e) {
    if (!e.activeInHierarchy()) return false;
    if (const auto* melee = e.GetComponent<BaseBehaviour>()) return !melee->isDead && melee->Health > 0.0f;
    if (const auto* ranged = e.GetComponent<AIBehaviour>()) return ranged->_health.isAlive;
    return false;
}

Vec3 Flat(Vec3 v) {
    v.y = 0.0f;
    return v;
}
}  // namespace

SceneObject* MeleeAim::Pick() const {
    const Vec3 at = transform().position(), ahead = Flat(transform().forward());
    SceneObject* best = nullptr;
    float bestD = Reach;
    for (SceneObject* e : gameObject().scene().FindObjectsWithTag(contract::kEnemyTag)) {
        if (!Standing(*e)) continue;
        const Vec3 to = Flat(e->transform().position() - at);
        const float d = to.Magnitude();
        // bestD starts at Reach and shrinks with each pick: with 3.2, enemies at 3.0 and then 2.0
        // pass, a later one at 2.5 does not. The small minimum keeps a zero direction out of Angle
        // and Update's LookRotation.
        if (d >= bestD || d < 1e-3f || Angle(ahead, to) > Field) continue;
        bestD = d;
        best = e;
    }
    return best;
}

void MeleeAim::Update() {
    if (!Input::GetButtonDown(contract::kPunchButton) || aimNshoot::Aiming() || transform().up().y < kUpright) return;
    if (const SceneObject* e = Pick()) {
        const Vec3 to = Flat(e->transform().position() - transform().position());
        transform().SetRotation(Quat::LookRotation(to));
    }
}

}  // namespace game
