// Renderer: base of everything drawn in the 3D pass (meshes, stand-in skinned bodies, lines).
// Drawn while the component is enabled and its object active in the hierarchy: it lists itself
// with the scene's RenderRegistry in OnEnable and leaves in OnDisable. Each frame the render
// phase asks a listed renderer for its world bounds, culls them against the view, and lets the
// ones in view append their draws.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/RenderFrame.h"

namespace engine {

class RenderRegistry;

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

    // World-space box around what it draws now; false when it draws nothing. Implementations
    // keep their world data keyed by the transform's version, so a renderer that has not moved
    // costs a comparison.
    virtual bool WorldBounds(Bounds& out) = 0;
    // Appends its draws to `frame`; called after WorldBounds, when the bounds meet the view (or
    // the shadowed square, for a renderer that casts shadows).
    virtual void Collect(RenderFrame& frame) = 0;
    // Whether its meshes may cast shadows (lines do not).
    virtual bool CastsShadows() const { return true; }

    // Subclasses that override these call them: they list the renderer for drawing.
    void OnEnable() override;
    void OnDisable() override;
    ~Renderer() override;

protected:
    // The material's shading values; a neutral grey without a material.
    DrawMaterial Shading() const;

private:
    friend class RenderRegistry;
    RenderRegistry* registry_ = nullptr;
    int registrySlot_ = -1;
    const Material* own_ = nullptr;  // the copy MaterialInstance made, while `material` is it
};

}  // namespace engine
