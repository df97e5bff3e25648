// UIPass: turns the canvases of a scene into UI quads (images, sliders, text), in draw order.
#pragma once

#include <vector>

#include "engine/render/RenderFrame.h"

namespace engine {

class Scene;

class UIPass {
public:
    // Appends the quads for a `width` x `height` frame to `out`.
    static void Build(Scene& scene, int width, int height, std::vector<UIQuad>& out);
};

}  // namespace engine
