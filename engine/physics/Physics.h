// Physics: queries and settings of the active scene's physics world.
//
// Every query takes a layer mask (bit n = layer n) and a trigger option. Transform moves,
// layer and shape-field changes reach the world before each physics step, and at the first query
// of each FixedUpdate pass and of the rest of each frame; call SyncTransforms to make later
// changes visible to queries at once. Enabling, disabling or destroying a collider counts at
// once. Results are valid until the end of the frame.
#pragma once

#include <vector>

#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Collider;
class PhysicsWorld;

class Physics {
public:
    static constexpr LayerMask kAllLayers = 0xffffffffu;
    static constexpr int kIgnoreRaycastLayer = 2;
    // All layers but "Ignore Raycast" (layer 2): the default of ray and sphere casts.
    static constexpr LayerMask kDefaultRaycastLayers = ~LayerBit(kIgnoreRaycastLayer);
    static constexpr float kInfinity = 1e30f;

    // Closest hit of the ray from `origin` along `direction` within `maxDistance`.
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                        LayerMask layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                        LayerMask layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider the ray meets, nearest first (one hit per collider).
    static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = kInfinity,
                                              LayerMask layerMask = kDefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Same, into `results` (cleared first) so a caller can reuse its storage.
    static void RaycastAll(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& results,
                           float maxDistance = kInfinity, LayerMask layerMask = kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // True when something on the mask lies on the segment from `start` to `end`.
    static bool Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit,
                         LayerMask layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Sweeps a sphere of `radius` from `origin` along `direction`. Colliders the sphere already
    // overlaps at the start are not reported (a cast from inside one's own capsule ignores it).
    static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                           float maxDistance = kInfinity, LayerMask layerMask = kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Colliders touching or inside the sphere, each once, in a stable order for a given scene.
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, LayerMask layerMask = kAllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Same, into `results` (cleared first) so a caller can reuse its storage. Returns the count.
    static int OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& results,
                             LayerMask layerMask = kAllLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // True when any collider on the mask touches the sphere.
    static bool CheckSphere(const Vec3& center, float radius, LayerMask layerMask = kAllLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Gravity of the active scene's world (a new scene starts with (0, -9.81, 0)).
    static Vec3 gravity();
    static void SetGravity(const Vec3& g);
    static constexpr Vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};

    // Whether queries with UseGlobal report triggers (default true), for the active scene.
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool on);

    // Layer collision matrix of the active scene (default: every layer collides with every one).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Layers that `layer` collides with.
    static LayerMask GetLayerCollisionMask(int layer);

    // Applies transform moves to the world now.
    static void SyncTransforms();

    // The active scene's world (created on first use); null without an active scene.
    static PhysicsWorld* World();
};

}  // namespace engine
