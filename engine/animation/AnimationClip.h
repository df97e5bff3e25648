// AnimationClip: keyframes of bone positions, rotations and scales over time, with events at
// clip times. Keys interpolate linearly (rotations spherically), hold until the next key (step),
// or follow cubic Hermite tangents (as glTF stores them). Channels name bones, so one clip plays
// on every skeleton that has bones of those names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Pose.h"
#include "engine/animation/Skeleton.h"
#include "engine/core/Name.h"

namespace engine {

enum class ChannelPath : int32_t { Position = 0, Rotation = 1, Scale = 2 };
enum class KeyInterpolation : int32_t { Linear = 0, Step = 1, CubicSpline = 2 };

struct AnimationChannel {
    std::string bone;
    ChannelPath path = ChannelPath::Rotation;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    // Key times in seconds, increasing.
    std::vector<float> times;
    // Per key: 3 floats (position, scale) or 4 (rotation x y z w); for cubic splines each key is
    // in-tangent, value, out-tangent.
    std::vector<float> values;
};

// An operation called by name on the animated object when the clip passes `time`.
struct ClipEvent {
    float time = 0.0f;
    Name function;
    float floatParameter = 0.0f;
};

class AnimationClip {
public:
    std::string name;
    float length = 0.0f;  // seconds; the last key's time unless set longer
    std::vector<AnimationChannel> channels;
    std::vector<ClipEvent> events;

    // Adds a channel of linear or step keys; values as in AnimationChannel. Returns it.
    AnimationChannel& AddPositionKeys(std::string bone, std::vector<float> times, const std::vector<Vec3>& values,
                                      KeyInterpolation interpolation = KeyInterpolation::Linear);
    AnimationChannel& AddRotationKeys(std::string bone, std::vector<float> times, const std::vector<Quat>& values,
                                      KeyInterpolation interpolation = KeyInterpolation::Linear);
    AnimationChannel& AddScaleKeys(std::string bone, std::vector<float> times, const std::vector<Vec3>& values,
                                   KeyInterpolation interpolation = KeyInterpolation::Linear);
    ClipEvent& AddEvent(float time, Name function, float floatParameter = 0.0f);
    // Length from the last key when it was not set.
    void FitLength();

    // Writes the clip's channels at `time` seconds (clamped to the keys) into `pose`; bones the
    // clip does not move keep what `pose` holds. `binding` maps channels to bones (Bind).
    void Sample(float time, const std::vector<int>& binding, Pose& pose) const;
    // The same, with `keyHints` (one per channel, kept by the caller from call to call) saying
    // where each channel's key was found last time: a clip playing forward finds its keys there
    // or at the next one instead of searching.
    void Sample(float time, const std::vector<int>& binding, Pose& pose, std::vector<uint32_t>& keyHints) const;
    // Bone index of each channel on `skeleton` (-1 where the skeleton has no such bone).
    std::vector<int> Bind(const Skeleton& skeleton) const;

    // Value of one channel at `time` (3 or 4 floats written to `out`).
    static void SampleChannel(const AnimationChannel& c, float time, float* out);
    // The same, starting the key search from `*keyHint` and leaving the key found there.
    static void SampleChannel(const AnimationChannel& c, float time, float* out, uint32_t* keyHint);

private:
    void SampleInto(float time, const std::vector<int>& binding, Pose& pose, uint32_t* keyHints) const;
};
using AnimationClipRef = std::shared_ptr<const AnimationClip>;

}  // namespace engine
