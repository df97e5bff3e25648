// The frame loop. One Engine exists at a time; it owns the order of each frame:
//   1. apply a finished scene load; Awake/OnEnable of new objects; Start before first updates
//   2. physics steps: FixedUpdate, then the scene systems' step (physics, contacts) per 0.02 s
//   3. sample input                       4. Update
//   5. delayed calls and timed sequences  6. animation (scene systems)
//   7. LateUpdate, then the systems' late step
//   8. render; then end-of-frame destruction
#pragma once

#include <functional>
#include <vector>

namespace engine {

class Engine {
public:
    enum class HookPoint { SampleInput, Render, FrameEnd };

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current() { return current_; }

    // Runs one frame that took `realDeltaSeconds` of real time.
    void Frame(float realDeltaSeconds);
    // Runs `frames` frames of `realDeltaSeconds` each.
    void Run(int frames, float realDeltaSeconds);

    // Engine services (input, renderer, audio) attach their per-frame work here.
    void AddHook(HookPoint point, std::function<void()> fn);
    // Application focus lost (true) or regained (false): components get OnApplicationPause.
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }

    void RequestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    int fixedStepsLastFrame() const { return fixedStepsLastFrame_; }

    // Longest frame the simulation accepts; longer frames are clamped so physics cannot spiral.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

private:
    static inline Engine* current_ = nullptr;
    std::vector<std::function<void()>> inputHooks_, renderHooks_, endHooks_;
    bool paused_ = false;
    bool quit_ = false;
    int fixedStepsLastFrame_ = 0;
};

}  // namespace engine
