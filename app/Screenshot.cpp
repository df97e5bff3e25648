/*
 * Draws the active scene without a window and stores the result as a PNG, either one picture at
 * the Screen size or a row of pictures taken as game time advances. Both routes get the shared
 * offscreen context first, then create a render device of the wanted size, build a frame from the
 * scene, draw it and read the pixels back. The finished pixels go through one writer, which
 * replaces the target only once the whole image is on disk.
 */
#include "app/Screenshot.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <filesystem>

#include "app/OffscreenGL.h"
#include "engine/render/GLRenderDevice.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"

namespace app {

bool WritePng(const std::string& path, const engine::PixelImage& image, std::string& error) {
    // The encoder reads height rows of width * 4 bytes, so the buffer must hold exactly that: 300
    // by 360 needs 432000 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        error = "the image is empty";
        return false;
    }
    // Written beside the target and renamed over it, so a failed write leaves no half file.
    std::filesystem::path target(path);
    std::filesystem::path tmp = target;
    // The suffix is appended, so "a.png" becomes "a.png.tmp" in the same folder and the rename
    // stays within one file system.
    tmp += ".tmp";
    if (!stbi_write_png(tmp.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        error = "cannot write " + path;
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, target, ec);
    if (ec) {
        // The message is taken before the cleanup below, which overwrites ec.
        error = "cannot write " + path + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

bool RenderScreenshot(const std::string& path, std::string& error) {
    if (!OffscreenGL::Shared(error)) return false;
    const int w = engine::Screen::width(), h = engine::Screen::height();
    auto device = engine::GLRenderDevice::Create(error, w, h);
    if (!device) return false;
    engine::RenderFrame frame;
    if (engine::Scene* scene = engine::SceneManager::GetActiveScene())
        engine::Graphics::BuildFrame(*scene, w, h, frame);
    else {
        // With no scene the frame still needs its size; it is drawn with nothing else filled in.
        frame.width = w;
        frame.height = h;
    }
    device->Draw(frame);
    engine::PixelImage image;
    if (!device->ReadPixels(image)) {
        error = "cannot read the rendered pixels back";
        return false;
    }
    device.reset();  // needs the context
    return WritePng(path, image, error);
}

bool RenderStrip(const std::string& path, const std::vector<float>& times, int frameWidth, int frameHeight,
                 const std::function<void(double)>& advance, std::string& error) {
    if (times.empty()) {
        error = "no frames to take";
        return false;
    }
    if (!OffscreenGL::Shared(error)) return false;
    auto device = engine::GLRenderDevice::Create(error, frameWidth, frameHeight);
    if (!device) return false;
    engine::PixelImage strip;
    strip.width = frameWidth * static_cast<int>(times.size());
    strip.height = frameHeight;
    strip.rgba.assign(static_cast<size_t>(strip.width) * strip.height * 4, 0);
    engine::RenderFrame frame;
    for (size_t k = 0; k < times.size(); ++k) {
        // Times should ascend: the advance that RunStrip passes only runs forward, so an earlier
        // time would draw the current state again.
        advance(times[k]);
        engine::Scene* scene = engine::SceneManager::GetActiveScene();
        if (!scene) {
            error = "no scene to draw";
            return false;
        }
        engine::Graphics::BuildFrame(*scene, frameWidth, frameHeight, frame);
        device->Draw(frame);
        engine::PixelImage image;
        // The row copies below rely on this exact size.
        if (!device->ReadPixels(image) || image.width != frameWidth || image.height != frameHeight) {
            error = "cannot read the rendered pixels back";
            return false;
        }
        // Copies row by row because strip rows are longer than frame rows. With three frames 300
        // wide, row 2 of frame 1 goes from byte 2400 to byte (2 * 900 + 300) * 4 = 8400.
        for (int y = 0; y < frameHeight; ++y)
            std::copy_n(image.rgba.begin() + static_cast<long>(y) * frameWidth * 4, frameWidth * 4,
                        strip.rgba.begin() + (static_cast<long>(y) * strip.width + static_cast<long>(k) * frameWidth) * 4);
    }
    device.reset();
    return WritePng(path, strip, error);
}

}  // namespace app
