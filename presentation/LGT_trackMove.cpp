/*
 * Each Update shifts the texture offset by a fixed step, whose sign depends on the animator state
 * of layer 0.
 */
#include "presentation/LGT_trackMove.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"

namespace game {

using namespace engine;

namespace {
struct MoveStates {
    Name back{"MoveBack"}, forward{"MoveForward"}, left{"MoveLeft"}, right{"MoveRight"};
};
// Built on the first call and then shared, so the names are not made anew each frame.
const MoveStates& States() {
    static const MoveStates states;
    return states;
}
}  // namespace

void LGT_trackMove::Start() {
    rend = GetComponent<Renderer>();
    animator = transform().root().gameObject().GetComponent<Animator>();
}

void LGT_trackMove::Update() {
    const AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
    const MoveStates& s = States();
    // The default 30 gives 0.03 per Update, whatever the frame time.
    const float step = scrollSpeed / kSpeedDivisor;
    if (state.IsName(s.back)) {
        offset += step;
    } else if (state.IsName(s.forward) || state.IsName(s.left) || state.IsName(s.right)) {
        offset -= step;
    } else {
        // In other states the offset is kept, so scrolling resumes without a jump.
        return;
    }
    rend->MaterialInstance().mainTextureOffset = Vec2(0.0f, offset);
}

}  // namespace game
