// HealthBarSight: an enemy's bar over its head shows only while the enemy could be seen: a wall
// or a building between the camera and the bar hides it, so no bar floats over the rooftops for
// a fight round the corner. It looks a few times a second, not every frame, less often far away,
// and not at all while the bar is off the screen (it looks again as soon as it comes back).
#pragma once

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"
#include "game_flow/SceneContract.h"

namespace game {

class HealthBarSight : public engine::Component {
public:
    // What hides a bar: the city's buildings and walls.
    engine::LayerMask Obstacles = contract::kSolidMask;
    float Interval = 0.1f;       // seconds of real time between two looks, up to NearDistance
    float NearDistance = 10.0f;  // metres from the camera; further away the looks space out with
    float MostInterval = 0.6f;   // the distance (a bar there is small) up to this

    // Looks at once (and shows or hides the bar's canvas).
    void Look();
    bool Visible() const { return visible_; }

    void OnEnable() override;
    void Update() override;

private:
    float next_ = 0.0f;
    bool visible_ = true;
};

}  // namespace game
