#include "content/WallFaceOrientation.h"

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "game_flow/SceneContract.h"

namespace game {

using namespace engine;

void WallFaceOrientation::Update() {
    WalkOnWall* w = walk.Get();
    if (!w || w->CanWalkOnWall || !w->once) return;  // only a catch to come reads the orientation
    SceneObject* origin = w->OriginPoint.Get();
    SceneObject* ro = w->ro.Get();
    if (!origin || !ro) return;
    // The same probe as the wall walk's.
    RaycastHit hit;
    if (!Physics::Raycast(origin->transform().position(), origin->transform().forward(), hit,
                          w->MaxDistance) ||
        hit.transform->gameObject().layer() != contract::kWalkableWallLayer)
        return;
    Vec3 normal{hit.normal.x, 0.0f, hit.normal.z};
    if (normal.SqrMagnitude() < 0.25f) return;  // a top or a slope: not a face to walk up
    const Quat face = Quat::LookRotation(Vec3::Up(), normal.Normalized());
    // Left alone when it already fits the face: a scene's exact orientation stays exact.
    if (Angle(ro->transform().rotation(), face) > 1.0f) ro->transform().SetRotation(face);
}

}  // namespace game
