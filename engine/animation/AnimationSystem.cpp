#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"

namespace engine {

void AnimationSystem::Add(Animator* a) {
    if (a->registryIndex_ >= 0) return;
    a->registryIndex_ = static_cast<int>(animators_.size());
    animators_.push_back(a);
}

void AnimationSystem::Remove(Animator* a) {
    if (a->registryIndex_ < 0) return;
    animators_[static_cast<size_t>(a->registryIndex_)] = nullptr;
    a->registryIndex_ = -1;
    ++free_;
}

void AnimationSystem::Animate(float dt) {
    // Animators enabled during the pass wait for the next frame.
    const size_t n = animators_.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i];
        if (!a || !a->isActiveAndEnabled()) continue;
        float step = a->unscaledTime ? Time::unscaledDeltaTime() : dt;
        Scene::Guard(a, "Animator.Update", [&] { a->Update(step); });
    }
    // Drop the free slots now and then, keeping the order.
    if (free_ > 16 && free_ * 2 > static_cast<int>(animators_.size())) {
        size_t w = 0;
        for (Animator* a : animators_)
            if (a) {
                a->registryIndex_ = static_cast<int>(w);
                animators_[w++] = a;
            }
        animators_.resize(w);
        free_ = 0;
    }
    (void)scene_;
}

}  // namespace engine
