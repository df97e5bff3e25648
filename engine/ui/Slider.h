// A UI slider showing a value between minValue and maxValue (the loading bars use it).
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UIRect.h"

namespace engine {

class Slider : public Component {
public:
    static constexpr uint32_t kFamily = kFamilySlider;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool interactable = false;
    // When set, this child rect is stretched from the left to normalizedValue (its anchors are
    // written), as a fill image inside the bar. When unset the slider draws its own bar in its
    // UIRect: the background, then the fill.
    Ref<UIRect> fillRect;
    Color backgroundColor{0.15f, 0.15f, 0.15f, 0.8f};
    Color fillColor{0.3f, 0.8f, 0.35f, 1.0f};

    float value() const { return value_; }
    // Clamped to the range (NaN reads as minValue); moves fillRect when one is set.
    void SetValue(float v) {
        value_ = maxValue > minValue && !std::isnan(v) ? std::clamp(v, minValue, maxValue) : minValue;
        if (UIRect* r = fillRect.Get()) {
            r->anchorMin.x = 0.0f;
            r->anchorMax.x = normalizedValue();
        }
    }
    float normalizedValue() const { return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0.0f; }

private:
    float value_ = 0.0f;
};

}  // namespace engine
