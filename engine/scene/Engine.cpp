/*
 * Advances the shared static clocks in Time by one real time step, then takes the active scene
 * through starts, fixed steps, updates and destruction, running the service hooks in between.
 * Constructing an Engine resets those clocks and unloads the scenes, so a run begins at time zero.
 * The clocks must move first, because the fixed steps and the scene's timed work are measured
 * against them.
 */
#include "engine/scene/Engine.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"

namespace engine {

void Time::Reset() {
    deltaTime_ = unscaledDeltaTime_ = 0.0f;
    fixedDeltaTime_ = 0.02f;
    timeScale_ = 1.0f;
    time_ = fixedTime_ = realtime_ = 0.0;
    frameCount_ = 0;
    inFixed_ = false;
    targetFrameRate_ = -1;
}

Engine::Engine() {
    current_ = this;
    Time::Reset();
    SceneManager::UnloadAll();
}

Engine::~Engine() {
    // Done while current_ is still set, so teardown callbacks can reach the engine through
    // Current().
    SceneManager::UnloadAll();
    if (current_ == this) current_ = nullptr;
}

void Engine::AddHook(HookPoint point, std::function<void()> fn) {
    switch (point) {
        case HookPoint::SampleInput: inputHooks_.push_back(std::move(fn)); break;
        case HookPoint::Render: renderHooks_.push_back(std::move(fn)); break;
        case HookPoint::FrameEnd: endHooks_.push_back(std::move(fn)); break;
    }
}

void Engine::SetApplicationPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    if (Scene* s = SceneManager::GetActiveScene()) s->BroadcastApplicationPause(paused);
}

void Engine::Frame(float realDeltaSeconds) {
    float real = std::max(0.0f, realDeltaSeconds);
    Time::unscaledDeltaTime_ = real;
    Time::realtime_ += real;
    // Only game time is clamped and scaled: at scale 1 a frame of 1 s adds 1 s to realtime_ but
    // 1/3 s here, which is 16 fixed steps from level clocks instead of 50.
    Time::deltaTime_ = std::min(real, kMaximumDeltaTime) * Time::timeScale_;
    Time::time_ += Time::deltaTime_;
    ++Time::frameCount_;

    // 1. Scene changes and new objects.
    SceneManager::ApplyPending();
    Scene* scene = SceneManager::GetActiveScene();
    if (scene) {
        scene->FlushPending();
        scene->RunStarts();
    }

    // 2. Physics steps catch the fixed clock up with the frame clock.
    fixedStepsLastFrame_ = 0;
    const double step = Time::fixedDeltaTime_;
    // The remainder carries over: frames of 0.05 s give two steps, then three. The tolerance keeps
    // rounding in the sums from putting off a step that is due.
    while (Time::fixedTime_ + step <= Time::time_ + 1e-9) {
        Time::fixedTime_ += step;
        Time::inFixed_ = true;
        if (scene) {
            scene->RunFixedUpdate();
            scene->RunSystemsFixed(static_cast<float>(step));
        }
        Time::inFixed_ = false;
        ++fixedStepsLastFrame_;
    }

    // 3. Input.
    for (auto& h : inputHooks_) h();

    if (scene) {
        scene->RunStarts();
        scene->RunUpdate();          // 4
        scene->RunScheduled();       // 5
        scene->RunSystemsAnimate(Time::deltaTime_);  // 6
        scene->RunLateUpdate();      // 7
        scene->RunSystemsLate();
    }
    for (auto& h : renderHooks_) h();  // 8
    if (scene) scene->ProcessDestroyQueue();
    for (auto& h : endHooks_) h();
}

void Engine::Run(int frames, float realDeltaSeconds) {
    for (int i = 0; i < frames && !quit_; ++i) Frame(realDeltaSeconds);
}

}  // namespace engine
