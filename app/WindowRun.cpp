#include "app/WindowRun.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/QuitSignals.h"
#include "app/ReplayRun.h"
#include "app/Screenshot.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/SDLAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/DesktopInput.h"
#include "engine/render/Graphics.h"
#include "engine/replay/ReplayKeeping.h"
#include "engine/replay/ReplayPlayer.h"
#include "engine/render/GLRenderDevice.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/TouchHitTest.h"
#include "engine/ui/UIEventSystem.h"

namespace app {

namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
constexpr int kDefaultFrameCap = 60;
// Saves what the window has played as a replay.
constexpr SDL_Scancode kSaveReplayKey = SDL_SCANCODE_F9;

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

namespace {

// Opens the window with its OpenGL context, renderer and sound; an empty text when it worked.
std::string OpenWindow(WindowResources& res, const char* title, int width, int height, engine::GLRenderDevice*& gl,
                       bool& vsync) {
    // The program's own handlers turn SIGTERM and SIGINT into a quit after the frame.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) return SDL_GetError();
    res.video = true;
    // Without a display SDL quietly picks a driver that shows nothing; that is only wanted when
    // asked for by name (tests run the window loop that way).
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string driverName = driver ? driver : "";
    if ((driverName == "offscreen" || driverName == "dummy") && !std::getenv("SDL_VIDEODRIVER")) return "no display";
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    res.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!res.window) return SDL_GetError();
    res.context = SDL_GL_CreateContext(res.window);
    if (!res.context) return SDL_GetError();
    vsync = SDL_GL_SetSwapInterval(1) == 0;

    std::string error;
    auto device = engine::GLRenderDevice::Create(error);
    if (!device) return error;
    engine::Log::Info("Renderer: " + device->description());
    gl = device.get();
    engine::RenderDevice::SetCurrent(std::move(device));
    engine::SDLAudioDevice::InstallOrKeepNull();
    return "";
}

std::optional<int> NoWindow(const Options& options, const std::string& why) {
    if (options.window) {
        engine::Log::Error("Cannot open the window: " + why);
        return 1;
    }
    engine::Log::Info("No window (" + why + "): running headless");
    return std::nullopt;
}

double Seconds(Uint64 ticks, Uint64 freq) { return static_cast<double>(ticks) / static_cast<double>(freq); }

// The title tells for a while how a save went.
constexpr double kTitleMessageSeconds = 6.0;

}  // namespace

std::optional<int> RunWindow(const Options& options, engine::Engine& eng, uint64_t& frames, RunRecording* recording,
                             const std::function<engine::Json()>& report) {
    WindowResources res;
    engine::GLRenderDevice* gl = nullptr;
    bool vsync = false;
    // GEARSHIFT_MOUSE_TOUCH=1: the mouse plays one finger on a touch screen, to try the
    // on-screen controls on a desktop.
    const char* mouseTouch = std::getenv("GEARSHIFT_MOUSE_TOUCH");
    const bool mouseIsTouch = mouseTouch && std::string(mouseTouch) == "1";
    if (mouseIsTouch) SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    if (std::string why = OpenWindow(res, "Gearshift", kWindowWidth, kWindowHeight, gl, vsync); !why.empty())
        return NoWindow(options, why);

    engine::DesktopInput input;
    input.pointerOverUI = [](engine::Vec2 p) {
        engine::Scene* s = engine::SceneManager::GetActiveScene();
        return s && engine::UIEventSystem::RaycastTarget(*s, p) != nullptr;
    };
    input.touchTargetAt() = [](engine::Vec2 p) {
        engine::Scene* s = engine::SceneManager::GetActiveScene();
        return s ? engine::TouchTargetAt(*s, p) : engine::TouchTarget{};
    };
    input.SetMouseIsTouch(mouseIsTouch);
    engine::InputSource* previous = engine::Input::source();
    engine::Input::SetSource(&input);
    UpdateScreen(res.window, input);
    const bool keeping = recording && recording->recorder().keptComplete();
    engine::ReplayKeeping::SetAvailable(keeping);
    auto pause = [&](bool paused) {
        eng.SetApplicationPaused(paused);
        if (recording) recording->recorder().Pause(paused);
    };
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
    const Uint64 started = SDL_GetPerformanceCounter();
    int64_t lastMs = 0;
    double elapsed = 0;
    double titleUntil = -1;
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
                        pause(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        focused = true;
                        pause(false);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateScreen(res.window, input); break;
                    case SDL_WINDOWEVENT_CLOSE: running = false; break;
                    default: break;
                }
            } else if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) {
                fullscreen = !fullscreen;
                SDL_SetWindowFullscreen(res.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                UpdateScreen(res.window, input);
            } else if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.keysym.scancode == kSaveReplayKey) {
                // The window's own key: the game never sees it, so a replay does not either.
                if (e.type == SDL_KEYDOWN && !e.key.repeat) engine::ReplayKeeping::Request();
            } else {
                input.HandleEvent(e);
            }
        }
        if (!running) break;

        // Whole milliseconds since the start, so the frame times add up to the clock exactly.
        const Uint64 now = SDL_GetPerformanceCounter();
        const int64_t nowMs = static_cast<int64_t>(std::floor(Seconds(now - started, freq) * 1000.0));
        const float dt = static_cast<float>(static_cast<double>(nowMs - lastMs) / 1000.0);
        lastMs = nowMs;
        eng.Frame(dt);  // draws through the render hook
        ++frames;
        elapsed += dt;
        applyCursorLock(engine::Input::cursorLockRequested());

        // A save asked for during the frame (the pause menu's button) or before it (the key).
        if (engine::ReplayKeeping::TakeRequest() && recording) {
            std::string where;
            const bool saved = recording->SaveKept(report ? report() : engine::Json(), where);
            engine::ReplayKeeping::Report(saved, where);
            if (saved)
                engine::Log::Info("Replay saved to " + where);
            else
                engine::Log::Error("Cannot save the replay: " + where);
            const std::string title = saved ? "Gearshift - replay saved to " + where : "Gearshift - replay not saved: " + where;
            SDL_SetWindowTitle(res.window, title.c_str());
            titleUntil = elapsed + kTitleMessageSeconds;
        }
        if (titleUntil >= 0 && elapsed >= titleUntil) {
            SDL_SetWindowTitle(res.window, "Gearshift");
            titleUntil = -1;
        }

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
        double spent = Seconds(SDL_GetPerformanceCounter() - now, freq);
        if (spent < period && (!vsync || target < kDefaultFrameCap))
            SDL_Delay(static_cast<Uint32>((period - spent) * 1000.0));
    }
    applyCursorLock(false);
    engine::ReplayKeeping::SetAvailable(false);
    engine::Input::SetSource(previous);
    return shotFailed ? 1 : 0;
}

std::optional<int> RunWindowReplay(const Options& options, engine::Engine& eng, uint64_t& frames,
                                   engine::ReplayPlayer& player, const std::function<void(float)>& beforeFrame,
                                   uint64_t showFrom) {
    WindowResources res;
    engine::GLRenderDevice* gl = nullptr;
    bool vsync = false;
    const std::string title = "Gearshift - replay of " + options.replay;
    if (std::string why = OpenWindow(res, title.c_str(), engine::Screen::width(), engine::Screen::height(), gl, vsync);
        !why.empty())
        return NoWindow(options, why);
    (void)gl;
    (void)vsync;

    // The game keeps the recorded screen size; the window follows it.
    auto followScreen = [&res, w = 0, h = 0]() mutable {
        if (w == engine::Screen::width() && h == engine::Screen::height()) return;
        w = engine::Screen::width();
        h = engine::Screen::height();
        SDL_SetWindowSize(res.window, w, h);
    };
    const Uint64 freq = SDL_GetPerformanceFrequency();
    auto clock = [freq] { return Seconds(SDL_GetPerformanceCounter(), freq); };
    // A frame this late is not drawn, so a slow renderer does not slow the replay down.
    constexpr double kLateSeconds = 0.1;
    double start = clock();
    double due = 0;  // when the next frame is due, in seconds of the window's clock since `start`
    bool paused = false;
    bool running = true;
    auto setTitle = [&](bool p) {
        const std::string t = p ? title + " (paused: Space goes on)" : title;
        SDL_SetWindowTitle(res.window, t.c_str());
    };
    while (running && !eng.quitRequested() && !QuitSignals::Received()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
                running = false;
            } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
                running = false;
            } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_SPACE) {
                paused = !paused;
                setTitle(paused);
            }
        }
        if (!running) break;
        if (paused) {
            engine::Graphics::RenderNow();
            SDL_GL_SwapWindow(res.window);
            SDL_Delay(30);
            start = clock() - due;  // the replay's clock waits too
            continue;
        }
        float dt = 0;
        if (!player.NextFrame(dt)) break;
        beforeFrame(dt);
        followScreen();
        const bool unseen = frames < showFrom;
        due += dt / options.speed;
        const bool draw = !unseen && clock() - start < due + kLateSeconds;
        engine::Graphics::SetDrawing(draw);
        eng.Frame(dt);
        engine::Graphics::SetDrawing(true);
        ++frames;
        if (draw) SDL_GL_SwapWindow(res.window);
        if (unseen) {
            start = clock() - due;  // passing unseen frames takes no time of the replay's clock
            continue;
        }
        const double ahead = due - (clock() - start);
        if (ahead > 0) SDL_Delay(static_cast<Uint32>(ahead * 1000.0));
    }
    // The last frame stays up a moment.
    if (running && !QuitSignals::Received()) {
        constexpr double kHoldSeconds = 2.0;
        for (double until = clock() + kHoldSeconds; clock() < until;) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT || e.type == SDL_KEYDOWN) until = 0;
            }
            engine::Graphics::RenderNow();
            SDL_GL_SwapWindow(res.window);
            SDL_Delay(30);
        }
    }
    return 0;
}

}  // namespace app
