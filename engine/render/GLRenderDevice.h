// GLRenderDevice: draws frames with OpenGL 3.3 core through libepoxy (a context must be current
// when it is created and used). Lambert lighting with ambient, fog, a sky gradient, the built-in
// meshes with procedural textures, particles, lines, then the UI pass. Meshes are drawn instanced,
// a call per batch of the frame's DrawPlan.
//
// With an offscreen size it draws into its own framebuffer (screenshots, benchmarks); otherwise
// into the window's default framebuffer.
#pragma once

#include <memory>
#include <string>

#include "engine/render/RenderDevice.h"

namespace engine {

class GLRenderDevice : public RenderDevice {
public:
    // Builds the shaders and meshes; `error` says why when the result is null.
    static std::unique_ptr<GLRenderDevice> Create(std::string& error, int offscreenWidth = 0, int offscreenHeight = 0);
    ~GLRenderDevice() override;

    const char* name() const override { return "opengl"; }
    void Draw(const RenderFrame& frame) override;
    bool ReadPixels(PixelImage& out) override;
    // "OpenGL <version> (<renderer>)".
    const std::string& description() const;
    // With batching off every mesh instance is drawn with its own call; only to check pixels.
    void SetBatching(bool on);
    // Draw calls of the last frame (the sky, a call per mesh batch, the unlit and UI strips).
    int lastDrawCalls() const;

private:
    GLRenderDevice();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
