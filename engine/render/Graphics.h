// Graphics: the render phase of the frame. Collects the active scene (camera, light, settings,
// meshes, lines, particles, then the UI pass) into a RenderFrame and draws it on the current
// RenderDevice.
#pragma once

#include "engine/render/RenderFrame.h"

namespace engine {

class Engine;
class Scene;

class Graphics {
public:
    // Registers the render phase with the engine.
    static void Install(Engine& engine);
    // Collects `scene` for a `width` x `height` frame.
    static void BuildFrame(Scene& scene, int width, int height, RenderFrame& out);
    // Collects the active scene at the Screen size and draws it on the current device.
    static void RenderNow();
    // Frames drawn through RenderNow since start.
    static uint64_t frameCount();
    // While off, the render phase draws nothing (a replay passing frames unseen). On at start.
    static void SetDrawing(bool on);
};

}  // namespace engine
