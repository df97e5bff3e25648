// Screenshots: renders the active scene once through OpenGL (software, offscreen) and writes a PNG.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/render/RenderDevice.h"

namespace app {

inline constexpr int kScreenshotWidth = 1280;
inline constexpr int kScreenshotHeight = 720;
// One frame of a strip of poses.
inline constexpr int kStripFrameWidth = 300;
inline constexpr int kStripFrameHeight = 360;

// Writes RGBA pixels as a PNG; false with `error` set when it cannot.
bool WritePng(const std::string& path, const engine::PixelImage& image, std::string& error);

// Renders the active scene at the Screen size into a PNG at `path`, with an offscreen context
// made for it; false with `error` set when there is no OpenGL or the file cannot be written.
bool RenderScreenshot(const std::string& path, std::string& error);

// Renders the active scene at each of `times` (seconds; `advance(t)` runs the game up to t) as a
// frame of `frameWidth` × `frameHeight`, side by side into one PNG at `path`.
bool RenderStrip(const std::string& path, const std::vector<float>& times, int frameWidth, int frameHeight,
                 const std::function<void(double)>& advance, std::string& error);

}  // namespace app
