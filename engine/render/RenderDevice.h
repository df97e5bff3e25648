// RenderDevice: where frames are drawn. Headless runs and tests use the null device; the window
// and the screenshot use the OpenGL device (GLRenderDevice.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/RenderFrame.h"

namespace engine {

// Pixels read back from a device, RGBA 8 bits per channel, top row first.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual const char* name() const = 0;
    // Whether frames should be collected for it (the null device skips the work).
    virtual bool WantsFrames() const { return true; }
    virtual void Draw(const RenderFrame& frame) = 0;
    // The last drawn frame's pixels; false when the device has none.
    virtual bool ReadPixels(PixelImage& /*out*/) { return false; }

    // The device frames go to; the null device until another is set.
    static RenderDevice& Current();
    static void SetCurrent(std::unique_ptr<RenderDevice> device);
};

// Draws nothing. Counts frames; with `collect` set it keeps the last collected frame for tests.
class NullRenderDevice : public RenderDevice {
public:
    bool collect = false;

    const char* name() const override { return "null"; }
    bool WantsFrames() const override { return collect; }
    void Draw(const RenderFrame& frame) override;
    uint64_t framesDrawn() const { return frames_; }
    const RenderFrame& lastFrame() const { return last_; }

private:
    uint64_t frames_ = 0;
    RenderFrame last_;
};

}  // namespace engine
