// Value tweens: animates a UI image's fill amount over a duration of scaled time.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"

namespace engine {

class TweenSystem : public SceneSystem {
public:
    explicit TweenSystem(Scene&) {}
    // Animates from the image's current fill amount to `to` (clamped to [0, 1] on display) over
    // `duration` seconds; a new tween on the same image replaces the running one.
    void FillAmount(Image& image, float to, float duration);
    size_t RunningCount() const { return tweens_.size(); }
    void Animate(float dt) override;

    // On the active scene.
    static void TweenFill(Image& image, float to, float duration);

private:
    struct Fill {
        Ref<Image> image;
        float from, to, duration, elapsed;
    };
    std::vector<Fill> tweens_;
};

}  // namespace engine
