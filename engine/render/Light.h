// Light: a directional light shining along its object's forward (+Z). The brightest enabled
// light lights the 3D pass (lambert) and casts shadows; ambient light comes from RenderSettings.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class Light : public Component {
public:
    enum class Type { Directional };

    Type type = Type::Directional;
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    // Casts shadows (a shadow map over the view, when it is the light of the 3D pass).
    bool shadows = true;

    // Direction the light travels, in world space.
    Vec3 direction() const;
};

}  // namespace engine
