// Light: a directional light shining along its object's forward (+Z). The brightest enabled
// light lights the 3D pass (lambert) and casts shadows; ambient light comes from RenderSettings.
// Enabled lights are listed with the scene's RenderRegistry, so finding the brightest never
// scans the scene.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class RenderRegistry;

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

    // List the light with the scene's RenderRegistry while it is enabled.
    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;

private:
    friend class RenderRegistry;
    RenderRegistry* registry_ = nullptr;
    int registrySlot_ = -1;
};

}  // namespace engine
