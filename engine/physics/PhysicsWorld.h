// PhysicsWorld: the scene's rigid-body world (Bullet inside), reached through
// scene.GetSystem<PhysicsWorld>() or Physics::World().
//
// Each physics step (right after every FixedUpdate): apply transform moves, field changes and
// pending forces; step the simulation; write simulated poses back to their transforms; then
// diff the touching pairs against the previous step and deliver OnCollisionEnter/Exit and
// OnTriggerEnter/Exit. A pair whose collider is disabled or destroyed ends without an exit call.
//
// Collision events need at least one simulated (non-kinematic) body in the pair; trigger events
// need at least one body of any kind. Colliders of the same body never pair.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Scene.h"

struct btDbvtNode;

namespace engine {

class Collider;
class RigidBody;
class ConstantForce;
class HingeJoint;

class PhysicsWorld final : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    void FixedStep(float dt) override;

    // --- Settings (see Physics for the meaning) ---
    Vec3 gravity() const { return gravity_; }
    void SetGravity(const Vec3& g) { gravity_ = g; }
    bool queriesHitTriggers = true;
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    LayerMask LayerCollisionMask(int layer) const;

    // --- Queries (see Physics) ---
    // With `ignore` the ray passes through that body's parts and the triggers that follow it (a
    // vehicle's wheel rays start inside its own chassis).
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                 QueryTriggerInteraction triggers, RaycastHit* hit, const RigidBody* ignore = nullptr);
    void RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                    QueryTriggerInteraction triggers, std::vector<RaycastHit>& out);
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, LayerMask mask,
                    QueryTriggerInteraction triggers, RaycastHit* hit);
    int OverlapSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggerInteraction triggers,
                      std::vector<Collider*>* out, bool stopAtFirst = false);
    // Applies transform moves and field changes now.
    void SyncTransforms();

    // --- Statistics (tests and benchmarks) ---
    int colliderCount() const { return static_cast<int>(colliders_.size()) - freeColliders_; }
    int bodyCount() const { return static_cast<int>(bodies_.size()) - freeBodies_; }
    int touchingPairCount() const { return static_cast<int>(previousPairs_.size()); }
    uint64_t stepCount() const { return steps_; }

    // --- Registration, called by the components ---
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(RigidBody* b);
    void RemoveBody(RigidBody* b);
    void AddConstantForce(ConstantForce* f);
    void RemoveConstantForce(ConstantForce* f);
    void AddJoint(HingeJoint* j);
    void RemoveJoint(HingeJoint* j);
    // A collider's shape or the body it belongs to must be rebuilt.
    void MarkTopologyDirty() { topologyDirty_ = true; }

    struct Impl;

private:
    friend class RigidBody;
    friend class Collider;

    // A touching pair of this step, keyed by the two colliders' handles (lower first).
    struct Pair {
        uint64_t key;
        Ref<Collider> a, b;
        bool trigger;
        int firstContact, contactCount;  // contact points, oriented toward `a`
        bool operator<(const Pair& o) const { return key < o.key; }
    };
    struct Event {
        Ref<Collider> a, b;
        bool enter;
        bool trigger;
        int firstContact, contactCount;
    };

    void SyncAll(bool beforeStep, float dt);
    void SyncQueriesOnce();
    void RebuildTopology();
    void MarkDirty(Collider* c);
    RigidBody* FindBodyFor(const Collider* c) const;
    void AttachCollider(Collider* c);
    void DetachCollider(Collider* c);
    void AddStandalone(Collider* c);
    void PlaceStandalone(Collider* c);
    void RebuildBodyShape(RigidBody* b);
    void SyncCollider(Collider* c);
    void SyncBody(RigidBody* b, float dt, bool beforeStep);
    // What a query needs of a body: its pose, shape and layer.
    void SyncBodyForQueries(RigidBody* b);
    void CreateBody(RigidBody* b);
    void ReAddBody(RigidBody* b);
    void ApplyConstantForces();
    void WriteBackPoses();
    void SweepFastBodies();
    void CollectPairs();
    void DiffPairs();
    void DispatchEvents();
    void Deliver(Collider* self, Collider* other, const Event& e, bool selfIsA);
    Collider* ColliderOf(const void* bulletObject, int childIndex) const;

    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    Vec3 gravity_;
    uint32_t ignoreMatrix_[32];  // bit j of row i: layers i and j do not collide

    std::vector<Collider*> colliders_;  // null slots are free
    std::vector<RigidBody*> bodies_;
    // Per slot of bodies_: the body was dormant at the last step's sync and has had no collider
    // since. Queries cannot see such a body, so their syncs pass it over without touching it.
    std::vector<uint8_t> dormant_;
    void Wake(const RigidBody* b);
    std::vector<std::pair<RigidBody*, Vec3>> sweptStarts_;  // continuous bodies: where the step began
    std::vector<ConstantForce*> forces_;
    std::vector<HingeJoint*> joints_;  // null slots are free
    void SyncJoints();
    void BreakJoint(HingeJoint* j);
    void BreakJointsOf(const RigidBody* b);
    std::vector<int> freeColliderSlots_, freeBodySlots_, freeForceSlots_;
    int freeColliders_ = 0, freeBodies_ = 0, freeForces_ = 0;
    std::vector<Collider*> dirty_;
    bool Dormant(RigidBody* b);
    std::vector<RigidBody*> touchedScratch_;  // bodies whose colliders a same-phase rebuild changed
    std::vector<Collider*> rebuiltScratch_;
    std::vector<Collider*> membersScratch_;  // RemoveBody's list of the body's colliders
    std::vector<Collider*> overlapScratch_;  // OverlapSphere's candidates from a layer's tree
    std::vector<const btDbvtNode*> overlapStack_;  // the walk of a layer's tree
    // Attached colliders per layer: a query for a sparse layer visits only these.
    std::vector<Collider*> byLayer_[32];
    void ListLayer(Collider* c);
    void UnlistLayer(Collider* c);
    // A tree of one layer's broadphase boxes, made for a layer that holds more colliders than
    // are worth testing one by one but is a small part of the world, and brought up to date at
    // most once per synchronisation, when a query needs it.
    struct LayerIndex;
    std::unique_ptr<LayerIndex> layerIndex_[32];
    LayerIndex& IndexOf(int layer);
    uint64_t syncEpoch_ = 0;  // counts synchronisations: an index older than this is refreshed
    bool topologyDirty_ = false;
    bool inStep_ = false;

    // Query synchronisation stamp: one sweep per frame phase.
    uint64_t syncedFrame_ = ~0ull;
    bool syncedInFixed_ = false;
    uint64_t syncedStep_ = ~0ull;

    std::vector<Pair> pairs_, previousPairs_;
    std::vector<Event> events_;
    Collision scratchCollision_;
    std::vector<std::unique_ptr<Collision>> deliverCopies_;  // a receiver's copy, per nesting depth
    size_t deliverDepth_ = 0;
    uint64_t steps_ = 0;
};

}  // namespace engine
