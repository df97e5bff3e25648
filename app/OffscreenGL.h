// OffscreenGL: an OpenGL 3.3 core context with no window and no display server, for screenshots
// and benchmarks. Tries SDL's offscreen video driver, then EGL surfaceless (Mesa); both render
// in software through llvmpipe when there is no GPU.
#pragma once

#include <memory>
#include <string>

namespace app {

class OffscreenGL {
public:
    // A current context, or null with `error` saying why.
    static std::unique_ptr<OffscreenGL> Create(std::string& error);
    // One context made on first use and kept, current, for the rest of the process (Mesa leaks a
    // little on every teardown of a context's display, so the process makes only one). Null with
    // `error` when none can be made; later calls retry.
    static OffscreenGL* Shared(std::string& error);
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    // "sdl-offscreen" or "egl-surfaceless".
    const std::string& kind() const { return kind_; }

private:
    OffscreenGL() = default;
    bool TrySdl(std::string& error);
    bool TryEgl(std::string& error);

    std::string kind_;
    void* sdlWindow_ = nullptr;
    void* sdlContext_ = nullptr;
    bool sdlVideo_ = false;
    void* eglDisplay_ = nullptr;
    void* eglContext_ = nullptr;
};

}  // namespace app
