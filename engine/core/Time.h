// Game time of the current frame. Written by the frame loop only.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    // Seconds of scaled time this frame (fixedDeltaTime inside a physics step).
    static float deltaTime() { return inFixed_ ? fixedDeltaTime_ : deltaTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float fixedDeltaTime() { return fixedDeltaTime_; }
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    // Scaled seconds since the engine started (fixed-step time inside a physics step).
    static float time() { return static_cast<float>(inFixed_ ? fixedTime_ : time_); }
    static double timeAsDouble() { return inFixed_ ? fixedTime_ : time_; }
    // Unscaled seconds since the engine started.
    static float realtime() { return static_cast<float>(realtime_); }
    static double realtimeAsDouble() { return realtime_; }
    static uint64_t frameCount() { return frameCount_; }
    static bool inFixedStep() { return inFixed_; }
    // Target frame rate requested by the game; the window build paces to it.
    static int targetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

private:
    friend class Engine;
    static void Reset();
    static inline float deltaTime_ = 0.0f;
    static inline float unscaledDeltaTime_ = 0.0f;
    static inline float fixedDeltaTime_ = 0.02f;
    static inline float timeScale_ = 1.0f;
    static inline double time_ = 0.0;
    static inline double fixedTime_ = 0.0;
    static inline double realtime_ = 0.0;
    static inline uint64_t frameCount_ = 0;
    static inline bool inFixed_ = false;
    static inline int targetFrameRate_ = -1;
};

}  // namespace engine
