// The pose studio (gearshift --strip NAME): one body on a lit yard, played by its own animator
// the way the game plays it (the hero's controller through its parameters, the transformation
// through its pulses), for the strips of frames in the README's gallery.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Scene.h"

namespace content {

inline constexpr const char* kPoseStudioSceneName = "PoseStudio";

// Calls each cue once, at the first frame at or after its time (seconds of the scene).
class StudioCues : public engine::Component {
public:
    struct Cue {
        float time = 0.0f;
        std::function<void()> call;
    };
    std::vector<Cue> cues;

    void Update() override;

private:
    size_t next_ = 0;
    float elapsed_ = 0.0f;
};

// The strips: "walk", "run", "punch" (the three-strike combo), "hit", "death", "wallrun" (stuck
// to a wall by the web), "wallwalk" (up a walkable wall), "transform" (robot to car) and
// "untransform" (car to robot).
const std::vector<std::string>& PoseStripNames();

// Builds the studio for strip `name` with roster entry `character`'s robot and returns the
// times (seconds from the start) of the frames to take; none for a name not in the list.
std::vector<float> BuildPoseStudio(engine::Scene& scene, const std::string& name, int character);

}  // namespace content
