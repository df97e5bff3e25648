#include "app/WindowRun.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "app/QuitSignals.h"
#include "app/Screenshot.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/SDLAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/DesktopInput.h"
#include "engine/render/GLRenderDevice.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UIEventSystem.h"

namespace app {

namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
constexpr int kDefaultFrameCap = 60;

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

void UpdateScreen(SDL_Window* window, engine::DesktopInput& input) {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    SDL_GetWindowSize(window, &ww, &wh);
    engine::Screen::SetSize(pw, ph);
    input.SetPixelRatio(ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f);
}

// Everything the window owns, released in the reverse order of creation.
struct WindowResources {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool video = false;
    ~WindowResources() {
        // The renderer's objects belong to the context: drop them first.
        engine::RenderDevice::SetCurrent(nullptr);
        engine::AudioDevice::SetCurrent(nullptr);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }
};

}  // namespace

bool WantsWindow(const Options& o) {
    if (o.headless) return false;
    return o.window || HasDisplay();
}

std::optional<int> RunWindow(const Options& options, engine::Engine& eng, uint64_t& frames) {
    WindowResources res;
    auto fail = [&](const std::string& why) -> std::optional<int> {
        if (options.window) {
            engine::Log::Error("Cannot open the window: " + why);
            return 1;
        }
        engine::Log::Info("No window (" + why + "): running headless");
        return std::nullopt;
    };
    // The program's own handlers turn SIGTERM and SIGINT into a quit after the frame.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) return fail(SDL_GetError());
    res.video = true;
    // Without a display SDL quietly picks a driver that shows nothing; that is only wanted when
    // asked for by name (tests run the window loop that way).
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string driverName = driver ? driver : "";
    if ((driverName == "offscreen" || driverName == "dummy") && !std::getenv("SDL_VIDEODRIVER"))
        return fail("no display");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    res.window = SDL_CreateWindow("Gearshift", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth,
                                  kWindowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!res.window) return fail(SDL_GetError());
    res.context = SDL_GL_CreateContext(res.window);
    if (!res.context) return fail(SDL_GetError());
    const bool vsync = SDL_GL_SetSwapInterval(1) == 0;

    std::string error;
    auto device = engine::GLRenderDevice::Create(error);
    if (!device) return fail(error);
    engine::Log::Info("Renderer: " + device->description());
    engine::GLRenderDevice* gl = device.get();
    engine::RenderDevice::SetCurrent(std::move(device));
    engine::SDLAudioDevice::InstallOrKeepNull();

    engine::DesktopInput input;
    input.pointerOverUI = [](engine::Vec2 p) {
        engine::Scene* s = engine::SceneManager::GetActiveScene();
        return s && engine::UIEventSystem::RaycastTarget(*s, p) != nullptr;
    };
    engine::InputSource* previous = engine::Input::source();
    engine::Input::SetSource(&input);
    UpdateScreen(res.window, input);

    // Play captures the pointer (relative mouse mode) while it asks to; menus, pause and result
    // panels get it back. Only a focused window holds it.
    bool focused = true;
    bool relativeUnavailable = false;
    auto applyCursorLock = [&](bool wanted) {
        const bool lock = wanted && focused && !relativeUnavailable;
        if (lock == input.pointerLocked()) return;
        if (SDL_SetRelativeMouseMode(lock ? SDL_TRUE : SDL_FALSE) != 0 && lock) {
            // No relative mode on this video driver: keep the free pointer and drag-look.
            engine::Log::Info(std::string("No captured pointer: ") + SDL_GetError());
            relativeUnavailable = true;
            return;
        }
        input.SetPointerLocked(lock);
    };

    bool shotPending = !options.screenshot.empty();
    bool shotFailed = false;
    bool fullscreen = false;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    double elapsed = 0;
    bool running = true;
    while (running && !eng.quitRequested() && !QuitSignals::Received()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                running = false;
            } else if (e.type == SDL_WINDOWEVENT) {
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        input.ReleaseAll();
                        focused = false;
                        applyCursorLock(false);
                        eng.SetApplicationPaused(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        focused = true;
                        eng.SetApplicationPaused(false);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateScreen(res.window, input); break;
                    case SDL_WINDOWEVENT_CLOSE: running = false; break;
                    default: break;
                }
            } else if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) {
                fullscreen = !fullscreen;
                SDL_SetWindowFullscreen(res.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                UpdateScreen(res.window, input);
            } else {
                input.HandleEvent(e);
            }
        }
        if (!running) break;

        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(freq));
        last = now;
        eng.Frame(dt);  // draws through the render hook
        ++frames;
        elapsed += dt;
        applyCursorLock(engine::Input::cursorLockRequested());

        if (shotPending && elapsed >= options.screenshotAt) {
            shotPending = false;
            engine::PixelImage image;
            std::string why;
            if (!gl->ReadPixels(image) || !WritePng(options.screenshot, image, why)) {
                engine::Log::Error("Cannot write the screenshot: " + (why.empty() ? "no pixels" : why));
                shotFailed = true;
            }
        }
        SDL_GL_SwapWindow(res.window);
        if (options.seconds && elapsed >= *options.seconds) break;

        // Pace to the game's frame rate (60 unless it asks otherwise); vsync may already have.
        int target = engine::Time::targetFrameRate() > 0 ? engine::Time::targetFrameRate() : kDefaultFrameCap;
        double period = 1.0 / target;
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
        if (spent < period && (!vsync || target < kDefaultFrameCap))
            SDL_Delay(static_cast<Uint32>((period - spent) * 1000.0));
    }
    applyCursorLock(false);
    engine::Input::SetSource(previous);
    return shotFailed ? 1 : 0;
}

}  // namespace app
