// A UI image: a sprite tinted by `color`, optionally filled only in part (health bars, loading
// bars, radial timers).
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

class Image : public Graphic {
public:
    static constexpr uint32_t kFamily = kFamilyGraphic | kFamilyImage;
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    SpriteRef sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // 0 = fill from the left (horizontal), bottom (vertical) or top (radial).
    int fillOrigin = 0;

    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1]; NaN reads as 0.
    void SetFillAmount(float v) { fillAmount_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

private:
    float fillAmount_ = 1.0f;
};

}  // namespace engine
