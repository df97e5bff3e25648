// Base of drawn UI elements: a colour and whether it catches clicks.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Graphic : public Component {
public:
    static constexpr uint32_t kFamily = kFamilyGraphic;
    Color color = Color::White();
    bool raycastTarget = true;
};

}  // namespace engine
