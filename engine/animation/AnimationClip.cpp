/*
 * Stores keyed bone tracks and evaluates them into a Pose. The Add methods append channels and
 * stretch the clip's length, Bind maps each channel to a bone of one skeleton, and Sample walks
 * the channels with that binding while SampleChannel blends the two keys around the time. Binding
 * and key hints run parallel to the channel list, so a channel added after Bind is not sampled
 * until the clip is bound again.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Floats per value: a quaternion has four, a position or scale three.
int Width(ChannelPath p) { return p == ChannelPath::Rotation ? 4 : 3; }

void NormalizeQuat(float* q) {
    float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Too short to divide by, so the result is the identity rotation.
    if (n < 1e-8f) {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
        return;
    }
    for (int i = 0; i < 4; ++i) q[i] /= n;
}
}  // namespace

// For CubicSpline, values must hold three entries per key: in-tangent, value, out-tangent. Use the
// returned reference only until the next channel is added.
AnimationChannel& AnimationClip::AddPositionKeys(std::string bone, std::vector<float> times,
                                                 const std::vector<Vec3>& values, KeyInterpolation interpolation) {
    AnimationChannel c;
    c.bone = std::move(bone);
    c.path = ChannelPath::Position;
    c.interpolation = interpolation;
    c.times = std::move(times);
    for (const Vec3& v : values) c.values.insert(c.values.end(), {v.x, v.y, v.z});
    channels.push_back(std::move(c));
    FitLength();
    return channels.back();
}

AnimationChannel& AnimationClip::AddRotationKeys(std::string bone, std::vector<float> times,
                                                 const std::vector<Quat>& values, KeyInterpolation interpolation) {
    AnimationChannel c;
    c.bone = std::move(bone);
    c.path = ChannelPath::Rotation;
    c.interpolation = interpolation;
    c.times = std::move(times);
    for (const Quat& q : values) c.values.insert(c.values.end(), {q.x, q.y, q.z, q.w});
    channels.push_back(std::move(c));
    FitLength();
    return channels.back();
}

AnimationChannel& AnimationClip::AddScaleKeys(std::string bone, std::vector<float> times,
                                              const std::vector<Vec3>& values, KeyInterpolation interpolation) {
    // Scale shares the three-float layout of position, so only the path has to change afterwards.
    AnimationChannel& c = AddPositionKeys(std::move(bone), std::move(times), values, interpolation);
    c.path = ChannelPath::Scale;
    return c;
}

ClipEvent& AnimationClip::AddEvent(float time, Name function, float floatParameter) {
    events.push_back({time, function, floatParameter});
    // The stable sort keeps events with the same time in the order they were added.
    std::stable_sort(events.begin(), events.end(), [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    // Sorting may have moved the new event, so it is looked up again; of several with the same
    // time and function, the first one is returned.
    for (ClipEvent& e : events)
        if (e.time == time && e.function == function) return e;
    return events.back();
}

void AnimationClip::FitLength() {
    // The length only ever grows here, so a longer length set beforehand survives. The last key is
    // taken as the latest, which needs times in ascending order.
    for (const AnimationChannel& c : channels)
        if (!c.times.empty()) length = std::max(length, c.times.back());
}

void AnimationClip::SampleChannel(const AnimationChannel& c, float time, float* out) {
    SampleChannel(c, time, out, nullptr);
}

// The hint is the upper key found by the previous call. It is checked before use, so a stale one
// costs a search but does not change the result.
void AnimationClip::SampleChannel(const AnimationChannel& c, float time, float* out, uint32_t* keyHint) {
    const int w = Width(c.path);
    const size_t keys = c.times.size();
    const bool cubic = c.interpolation == KeyInterpolation::CubicSpline;
    // A cubic position key takes 9 floats, so the value of key 2 starts at 2 * 9 + 3 = 21.
    const size_t stride = static_cast<size_t>(w) * (cubic ? 3 : 1);
    if (keys == 0 || c.values.size() < keys * stride) {
        // With no keys or too few values the result is neutral: 0 for position, 1 for scale and
        // (0, 0, 0, 1) for rotation.
        for (int i = 0; i < w; ++i) out[i] = (w == 4 && i == 3) || c.path == ChannelPath::Scale ? 1.0f : 0.0f;
        return;
    }
    // Value of key k (the middle element of a cubic key).
    auto value = [&](size_t k) { return &c.values[k * stride + (cubic ? static_cast<size_t>(w) : 0)]; };
    // Not after the first key (or not a number): the first key, never a search past the last.
    if (keys == 1 || !(time > c.times.front())) {
        std::copy(value(0), value(0) + w, out);
        return;
    }
    // Times past the end hold the last key. This also guarantees that the search below finds a
    // later key.
    if (time >= c.times.back()) {
        std::copy(value(keys - 1), value(keys - 1) + w, out);
        return;
    }
    // The first key after `time` (front < time < back here): the hinted key or the one after it
    // when `time` lies just before it, else by search.
    auto firstAfter = [&](size_t k) { return k >= 1 && k < keys && c.times[k - 1] <= time && time < c.times[k]; };
    size_t hi = keyHint ? *keyHint : 0;
    // Forward playback mostly stays between the same keys or enters the next pair: with keys at 0,
    // 1, 2, hint 1 and time 1.5, key 1 fails and the raised index 2 fits. A fresh hint of 0 fails
    // and tries key 1.
    if (!firstAfter(hi) && !firstAfter(++hi))
        hi = static_cast<size_t>(std::upper_bound(c.times.begin(), c.times.end(), time) - c.times.begin());
    if (keyHint) *keyHint = static_cast<uint32_t>(hi);
    const size_t lo = hi - 1;
    const float t0 = c.times[lo], t1 = c.times[hi];
    const float span = t1 - t0;
    const float u = span > 0.0f ? (time - t0) / span : 0.0f;
    const float* a = value(lo);
    const float* b = value(hi);
    switch (c.interpolation) {
        case KeyInterpolation::Step: std::copy(a, a + w, out); return;
        case KeyInterpolation::Linear:
            if (w == 4) {
                // Rotations turn along the arc between the keys, which keeps them unit length,
                // unlike a blend of the four components.
                Quat q = Slerp({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, u);
                out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
            } else {
                for (int i = 0; i < w; ++i) out[i] = a[i] + (b[i] - a[i]) * u;
            }
            return;
        case KeyInterpolation::CubicSpline: {
            // The segment leaves the lower key by its out-tangent and enters the upper key by its
            // in-tangent.
            const float* outTangent = &c.values[lo * stride + 2 * static_cast<size_t>(w)];
            const float* inTangent = &c.values[hi * stride];
            const float u2 = u * u, u3 = u2 * u;
            // Hermite weights; at u = 0.5 they are 0.5, 0.125, 0.5 and -0.125. The tangents are
            // per unit of time while u runs from 0 to 1, hence the factor span below.
            const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
            for (int i = 0; i < w; ++i)
                out[i] = h00 * a[i] + h10 * span * outTangent[i] + h01 * b[i] + h11 * span * inTangent[i];
            // Blending the four components separately does not keep unit length.
            if (w == 4) NormalizeQuat(out);
            return;
        }
    }
}

// Gives one entry per channel, even for a bone that is not found, so that the indices still line
// up; SampleInto skips entries outside the pose.
std::vector<int> AnimationClip::Bind(const Skeleton& skeleton) const {
    std::vector<int> out;
    out.reserve(channels.size());
    for (const AnimationChannel& c : channels) out.push_back(skeleton.Find(c.bone));
    return out;
}

void AnimationClip::Sample(float time, const std::vector<int>& binding, Pose& pose) const {
    SampleInto(time, binding, pose, nullptr);
}

void AnimationClip::Sample(float time, const std::vector<int>& binding, Pose& pose, std::vector<uint32_t>& keyHints) const {
    // The hints belong to one playback of this clip and are kept by the caller; new entries start
    // at 0.
    if (keyHints.size() < channels.size()) keyHints.resize(channels.size(), 0);
    SampleInto(time, binding, pose, keyHints.data());
}

void AnimationClip::SampleInto(float time, const std::vector<int>& binding, Pose& pose, uint32_t* keyHints) const {
    // The shorter list sets the limit, so a binding made before channels were added is not read
    // past its end.
    const size_t n = std::min(binding.size(), channels.size());
    float v[4];
    for (size_t i = 0; i < n; ++i) {
        const int bone = binding[i];
        // Bones that no channel drives keep what the pose already holds, so the caller must fill
        // it beforehand.
        if (bone < 0 || bone >= pose.size()) continue;
        const AnimationChannel& c = channels[i];
        SampleChannel(c, time, v, keyHints ? &keyHints[i] : nullptr);
        const size_t b = static_cast<size_t>(bone);
        switch (c.path) {
            case ChannelPath::Position: pose.position[b] = {v[0], v[1], v[2]}; break;
            case ChannelPath::Rotation: pose.rotation[b] = {v[0], v[1], v[2], v[3]}; break;
            case ChannelPath::Scale: pose.scale[b] = {v[0], v[1], v[2]}; break;
        }
    }
}

}  // namespace engine
