#include "presentation/HealthBarSight.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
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
    const Camera* cam = Camera::main();
    if (!cam) return;
    // Off the screen the bar is not drawn whatever stands in the way: no ray, and a look at once
    // when it comes back into view.
    const Vec3 p = cam->WorldToScreenPoint(transform().position());
    const float margin = 0.1f * static_cast<float>(Screen::width());
    if (p.z <= 0.0f || p.x < -margin || p.x > Screen::width() + margin || p.y < -margin ||
        p.y > Screen::height() + margin) {
        next_ = 0.0f;
        return;
    }
    next_ = std::clamp(Interval * p.z / NearDistance, Interval, std::max(Interval, MostInterval));
    Look();
}

}  // namespace game
