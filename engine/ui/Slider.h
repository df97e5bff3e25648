// A UI slider showing a value between minValue and maxValue (the loading bars use it).
#pragma once

#include <algorithm>

#include "engine/core/Component.h"

namespace engine {

class Slider : public Component {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool interactable = false;

    float value() const { return value_; }
    void SetValue(float v) { value_ = std::clamp(v, minValue, maxValue); }
    float normalizedValue() const { return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0.0f; }

private:
    float value_ = 0.0f;
};

}  // namespace engine
