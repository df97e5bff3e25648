/*
 * Keeps at most one fill tween per image and advances them all in Animate.
 */
#include "engine/kits/Tween.h"

#include "engine/scene/SceneManager.h"

namespace engine {

void TweenSystem::FillAmount(Image& image, float to, float duration) {
    for (auto it = tweens_.begin(); it != tweens_.end(); ++it)
        if (it->image.Get() == &image) {
            tweens_.erase(it);
            break;
        }
    if (duration <= 0.0f) {
        image.SetFillAmount(to);
        return;
    }
    // Starts from the fill shown now, so replacing a running tween causes no jump.
    tweens_.push_back({Ref<Image>(&image), image.fillAmount(), to, duration, 0.0f});
}

void TweenSystem::Animate(float dt) {
    size_t w = 0;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Fill f = tweens_[i];
        Image* img = f.image.Get();
        if (!img) continue;
        f.elapsed += dt;
        float t = f.elapsed >= f.duration ? 1.0f : f.elapsed / f.duration;
        img->SetFillAmount(f.from + (f.to - f.from) * t);
        // Unfinished tweens are packed to the front; w never passes i, so no unread entry is
        // overwritten. From 0.2 to 1.0 over 2 s, 0.5 s elapsed gives t = 0.25 and fill 0.4.
        if (t < 1.0f) tweens_[w++] = f;
    }
    tweens_.resize(w);
}

void TweenSystem::TweenFill(Image& image, float to, float duration) {
    if (Scene* s = SceneManager::GetActiveScene()) s->GetSystem<TweenSystem>().FillAmount(image, to, duration);
}

}  // namespace engine
