/*
 * Keeps one slot per registered animator and steps those whose turn has come. Add and Remove hold
 * each animator's registryIndex_ equal to its slot, and Animate rereads slots by index, so an
 * animator may leave or others may join while one is updating. Removal only blanks a slot; slots
 * move, and indices are rewritten, just in the compaction that ends Animate.
 */
#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace engine {

void AnimationSystem::Add(Animator* a) {
    if (a->registryIndex_ >= 0) return;
    a->registryIndex_ = static_cast<int>(slots_.size());
    // The slot number modulo 4 becomes the phase, which spreads slow animators over neighbouring
    // frames.
    slots_.push_back({a, 0.0f, 1, static_cast<uint8_t>(slots_.size() & 3u)});
}

void AnimationSystem::Remove(Animator* a) {
    if (a->registryIndex_ < 0) return;
    slots_[static_cast<size_t>(a->registryIndex_)] = {};
    a->registryIndex_ = -1;
    ++free_;
}

void AnimationSystem::Animate(float dt) {
    const Camera* camera = Camera::main();
    const Vec3 eye = camera ? camera->transform().position() : Vec3{};
    const uint64_t frame = Time::frameCount();
    // Animators enabled during the pass wait for the next frame.
    const size_t n = slots_.size();
    for (size_t i = 0; i < n; ++i) {
        Slot& slot = slots_[i];
        Animator* a = slot.animator;
        if (!a) continue;
        if (slot.every > 1) {
            slot.owed += dt;
            // With every 4 and phase 1 the turns are frames 3, 7, 11; time missed between them
            // gathers in owed, this frame's dt included.
            if ((frame + slot.phase) % slot.every != 0) continue;
        }
        if (!a->isActiveAndEnabled()) {
            slot.owed = 0.0f;
            slot.every = 1;
            continue;
        }
        float step = a->unscaledTime ? Time::unscaledDeltaTime() : dt;
        if (slot.every > 1) step = slot.owed;
        slot.owed = 0.0f;
        Scene::Guard(a, "Animator.Update", [&] { a->Update(step); });
        // Update may have grown slots_ and moved its storage, so the slot is looked up again by
        // index here and below instead of through the reference.
        if (slots_[i].animator != a) continue;  // removed by its own update
        uint8_t every = 1;
        if (camera && a->updateRateByDistance && !a->unscaledTime) {
            const float d2 = (a->transform().position() - eye).SqrMagnitude();
            every = d2 > kQuarterRateDistance * kQuarterRateDistance ? 4
                    : d2 > kHalfRateDistance * kHalfRateDistance   ? 2
                                                                    : 1;
        }
        slots_[i].every = every;
    }
    // Drop the free slots now and then, keeping the order.
    if (free_ > 16 && free_ * 2 > static_cast<int>(slots_.size())) {
        size_t w = 0;
        for (const Slot& s : slots_)
            if (s.animator) {
                s.animator->registryIndex_ = static_cast<int>(w);
                slots_[w++] = s;
            }
        slots_.resize(w);
        free_ = 0;
    }
    (void)scene_;
}

}  // namespace engine
