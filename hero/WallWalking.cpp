#include "hero/WallWalking.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "game_flow/SceneContract.h"

namespace game {

using namespace engine;

void WallWalking::Awake() { rb = GetComponent<RigidBody>(); }

void WallWalking::Update() {
    SceneObject* origin = OriginPoint.Get();
    if (!origin || !WalkingOnWall) return;
    RigidBody& body = *rb;
    body.useGravity = false;
    body.AddForce(transform().up() * kPush);
    float X = Input::GetAxis(contract::kMoveXAxis);
    float Y = Input::GetAxis(contract::kMoveYAxis);
    // The world direction is applied in the hero's own frame, as the walk was tuned.
    if (X > 0.0f || Y > 0.0f)
        transform().Translate(origin->transform().forward() * Time::deltaTime() * moveSpeed, Space::Self);
}

}  // namespace game
