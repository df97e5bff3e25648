#include "presentation/HealthBarSight.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace game {

using namespace engine;

void HealthBarSight::OnEnable() {
    next_ = 0.0f;
    Look();
}

void HealthBarSight::Look() {
    const Camera* cam = Camera::main();
    if (!cam) return;
    const Vec3 from = cam->transform().position(), to = transform().position();
    const Vec3 d = to - from;
    const float length = d.Magnitude();
    visible_ = length < 1e-3f ||
               !Physics::Raycast(from, d / length, length, Obstacles, QueryTriggerInteraction::Ignore);
    if (Canvas* c = GetComponent<Canvas>()) c->SetEnabled(visible_);
}

void HealthBarSight::Update() {
    next_ -= Time::unscaledDeltaTime();
    if (next_ > 0.0f) return;
    next_ = Interval;
    Look();
}

}  // namespace game
