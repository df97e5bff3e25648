// LineRenderer: a polyline drawn as a flat ribbon facing the camera (web lines, aim guides).
// Added and removed at run time like any component.
#pragma once

#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
public:
    std::vector<Vec3> positions;
    float width = 0.05f;
    // Multiplied by the material's colour when a material is set.
    Color color = Color::White();
    // Positions are world points; when false they are in the object's local space.
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int n) { positions.resize(n > 0 ? static_cast<size_t>(n) : 0u); }
    // Out-of-range indices are ignored (a one-line warning, as a content error).
    void SetPosition(int index, const Vec3& p);
    Vec3 GetPosition(int index) const;
    // The positions in world space.
    std::vector<Vec3> WorldPositions() const;

    bool WorldBounds(Bounds& out) override;
    void Collect(RenderFrame& frame) override;
    bool CastsShadows() const override { return false; }

private:
    std::vector<Vec3> world_;  // WorldPositions as of the last WorldBounds
};

}  // namespace engine
