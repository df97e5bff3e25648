// AnimationSystem: the scene's animation phase. Advances every enabled Animator once per frame
// (scaled or unscaled time), in the order they were enabled.
#pragma once

#include <vector>

#include "engine/scene/Scene.h"

namespace engine {

class Animator;

class AnimationSystem final : public SceneSystem {
public:
    explicit AnimationSystem(Scene& scene) : scene_(scene) {}
    void Animate(float dt) override;

    void Add(Animator* a);
    void Remove(Animator* a);
    int animatorCount() const { return static_cast<int>(animators_.size()) - free_; }

private:
    Scene& scene_;
    std::vector<Animator*> animators_;  // null slots are free
    int free_ = 0;
};

}  // namespace engine
