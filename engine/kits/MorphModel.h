// MorphModel: an animated model whose parts move between two shapes (A and B), driven by the
// Animator on the same object. While the animator plays `toBState` the parts blend from shape A
// to shape B over the clip, while it plays `toAState` back from B to A; any other state holds the
// shape reached last. Parts are plain transforms (primitives), posed in their parent's frame.
//
// MakeController builds the matching state machine: an idle state and the two morph clips,
// entered from any state while their bool parameter is true.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class AnimatorController;

struct MorphPart {
    Ref<Transform> part;
    Vec3 positionA{}, positionB{};
    Vec3 eulerA{}, eulerB{};  // degrees
    Vec3 scaleA{1.0f, 1.0f, 1.0f}, scaleB{1.0f, 1.0f, 1.0f};
    // Share of the clip before this part starts moving and at which it has arrived, so parts
    // can fold one after another.
    float start = 0.0f;
    float end = 1.0f;
};

class MorphModel : public Component {
public:
    std::vector<MorphPart> parts;
    Name toBState = "ToB";
    Name toAState = "ToA";

    // 0 is shape A, 1 is shape B.
    float blend() const { return blend_; }
    // Poses every part at `value` (0..1) at once.
    void SetBlend(float value);

    // Idle (default) plus `toBState` and `toAState`, non-looping clips of the given lengths in
    // seconds, entered without a fade from any state while `toBBool` / `toABool` is true.
    static std::shared_ptr<AnimatorController> MakeController(const std::string& name, Name toBBool, Name toABool,
                                                              Name toBState, float toBLength, Name toAState,
                                                              float toALength);

    void Start() override;
    void LateUpdate() override;

private:
    float blend_ = 0.0f;
};

}  // namespace engine
