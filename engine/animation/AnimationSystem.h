// AnimationSystem: the scene's animation phase. Advances every enabled Animator once per frame
// (scaled or unscaled time), in the order they were enabled; those that ask for it less often
// far from the main camera (Animator::updateRateByDistance), taking turns.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Scene.h"

namespace engine {

class Animator;

class AnimationSystem final : public SceneSystem {
public:
    // Beyond these distances from the main camera an animator that asks for it advances every
    // second and every fourth frame.
    static constexpr float kHalfRateDistance = 15.0f;
    static constexpr float kQuarterRateDistance = 30.0f;

    explicit AnimationSystem(Scene& scene) : scene_(scene) {}
    void Animate(float dt) override;

    void Add(Animator* a);
    void Remove(Animator* a);
    int animatorCount() const { return static_cast<int>(slots_.size()) - free_; }

private:
    Scene& scene_;
    // Kept beside the animator, so one waiting its turn is passed over without touching it.
    struct Slot {
        Animator* animator = nullptr;  // null: a free slot
        float owed = 0.0f;             // seconds missed since its last update
        uint8_t every = 1;             // frames between its updates, as of its last one
        uint8_t phase = 0;             // its turn among those of the same rate
    };
    std::vector<Slot> slots_;
    int free_ = 0;
};

}  // namespace engine
