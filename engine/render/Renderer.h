// Renderer: base of everything drawn in the 3D pass (meshes, stand-in skinned bodies, lines).
// Drawn while the component is enabled and its object active in the hierarchy.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

class Renderer : public Component {
public:
    // Shared with other renderers; null draws in a neutral grey.
    MaterialRef material;

    // Swaps the material (characters are re-skinned this way).
    void SetMaterial(MaterialRef m) { material = std::move(m); }
    // This renderer's own material: copies a shared one on first use, so changing it (a texture
    // offset, a colour) leaves other renderers alone. Creates a white material when none is set.
    Material& MaterialInstance();
    // The colour the renderer draws with (the material's colour, or grey without a material).
    Color DrawColor() const;

private:
    const Material* own_ = nullptr;  // the copy MaterialInstance made, while `material` is it
};

}  // namespace engine
