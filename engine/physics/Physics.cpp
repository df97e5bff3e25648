/*
 * Forwards static calls to the PhysicsWorld of the active scene, looked up anew on each call, so a
 * scene switch takes effect at once. Without an active scene queries find nothing, setters are
 * dropped and getters return defaults. Where a query comes in two result forms, they differ only
 * in storage: one returns a fresh vector, the other refills the caller's.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"

namespace engine {

// GetSystem creates the world if the scene has none, so even a getter may bring one into being.
PhysicsWorld* Physics::World() {
    Scene* s = Scene::Active();
    return s ? &s->GetSystem<PhysicsWorld>() : nullptr;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = World();
    return w && w->Raycast(origin, direction, maxDistance, layerMask, triggers, &hit);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction triggers) {
    PhysicsWorld* w = World();
    return w && w->Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            LayerMask layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    if (PhysicsWorld* w = World()) w->RaycastAll(origin, direction, maxDistance, layerMask, triggers, out);
    return out;
}

void Physics::RaycastAll(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& results,
                         float maxDistance, LayerMask layerMask, QueryTriggerInteraction triggers) {
    // Cleared here as well as in the world, so hits of an earlier call do not survive when there
    // is no world.
    results.clear();
    if (PhysicsWorld* w = World()) w->RaycastAll(origin, direction, maxDistance, layerMask, triggers, results);
}

bool Physics::Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, LayerMask layerMask,
                       QueryTriggerInteraction triggers) {
    Vec3 d = end - start;
    float len = d.Magnitude();
    // Too short a segment has no usable direction, and dividing by its length could divide by
    // zero.
    if (len < kEpsilon) return false;
    // The length serves as the range, so nothing beyond end is reported: (0,0,0) to (0,0,5) casts
    // along (0,0,1) for at most 5.
    return Raycast(start, d / len, hit, len, layerMask, triggers);
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit, float maxDistance,
                         LayerMask layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = World();
    return w && w->SphereCast(origin, radius, direction, maxDistance, layerMask, triggers, &hit);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, LayerMask layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    if (PhysicsWorld* w = World()) w->OverlapSphere(center, radius, layerMask, triggers, &out);
    return out;
}

int Physics::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& results, LayerMask layerMask,
                           QueryTriggerInteraction triggers) {
    results.clear();
    PhysicsWorld* w = World();
    return w ? w->OverlapSphere(center, radius, layerMask, triggers, &results) : 0;
}

bool Physics::CheckSphere(const Vec3& center, float radius, LayerMask layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = World();
    // No list is collected, and the last argument lets the world stop at the first hit where it
    // tests colliders one by one.
    return w && w->OverlapSphere(center, radius, layerMask, triggers, nullptr, true) > 0;
}

Vec3 Physics::gravity() {
    PhysicsWorld* w = World();
    return w ? w->gravity() : kDefaultGravity;
}

void Physics::SetGravity(const Vec3& g) {
    if (PhysicsWorld* w = World()) w->SetGravity(g);
}

bool Physics::queriesHitTriggers() {
    PhysicsWorld* w = World();
    return w ? w->queriesHitTriggers : true;
}

void Physics::SetQueriesHitTriggers(bool on) {
    if (PhysicsWorld* w = World()) w->queriesHitTriggers = on;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (PhysicsWorld* w = World()) w->IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    PhysicsWorld* w = World();
    // False without a world means the layers collide, matching the full mask GetLayerCollisionMask
    // gives then.
    return w && w->GetIgnoreLayerCollision(layer1, layer2);
}

LayerMask Physics::GetLayerCollisionMask(int layer) {
    PhysicsWorld* w = World();
    return w ? w->LayerCollisionMask(layer) : kAllLayers;
}

void Physics::SyncTransforms() {
    // Runs a full sweep even if this phase's queries have already synced, which is what makes
    // later moves visible.
    if (PhysicsWorld* w = World()) w->SyncTransforms();
}

}  // namespace engine
