/*
 * Eases the camera toward the target plus the offset Start captured, closing 1% of the gap in a
 * 0.02 s frame.
 */
#include "presentation/CSC_Cam.h"

#include "engine/core/Time.h"

namespace game {

using namespace engine;

void CSC_Cam::Start() {
    pos = transform().position() - target->position();
}

void CSC_Cam::Update() {
    Transform& cam = transform();
    cam.SetPosition(Lerp(cam.position(), target->position() + pos, Time::deltaTime() * kFollowRate));
}

}  // namespace game
