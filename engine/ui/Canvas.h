// The root of a UI tree drawn over the 3D view. Elements below it are laid out in reference
// pixels and scaled to the window; canvases draw in ascending sortingOrder.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas : public Component {
public:
    static constexpr float kDefaultWidth = 1280.0f;
    static constexpr float kDefaultHeight = 720.0f;
    Vec2 referenceResolution{kDefaultWidth, kDefaultHeight};
    int sortingOrder = 0;
};

}  // namespace engine
