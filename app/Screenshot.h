// Screenshots: renders the active scene once through OpenGL (software, offscreen) and writes a PNG.
#pragma once

#include <string>

#include "engine/render/RenderDevice.h"

namespace app {

inline constexpr int kScreenshotWidth = 1280;
inline constexpr int kScreenshotHeight = 720;

// Writes RGBA pixels as a PNG; false with `error` set when it cannot.
bool WritePng(const std::string& path, const engine::PixelImage& image, std::string& error);

// Renders the active scene at the Screen size into a PNG at `path`, with an offscreen context
// made for it; false with `error` set when there is no OpenGL or the file cannot be written.
bool RenderScreenshot(const std::string& path, std::string& error);

}  // namespace app
