#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"

namespace engine {

using namespace physics_detail;

namespace {

// What a Bullet collision object stands for, kept in its second user index. The first user
// index holds the layer; the third the collider's slot for standalone objects; the user pointer
// the body the object belongs to (or follows), if any.
enum ProxyFlags : int {
    kProxyStandalone = 1 << 0,
    kProxyBody = 1 << 1,
    kProxyTrigger = 1 << 2,
    kProxyHasBody = 1 << 3,
    kProxyDynamic = 1 << 4,
};

// Rays and sweeps longer than this lose precision; nothing in a scene is farther.
constexpr float kMaxQueryDistance = 1e5f;
// Hits at the very start of a ray or sweep come from shapes it starts inside; they are skipped.
constexpr btScalar kStartFraction = btScalar(1e-6);
// Overlap queries count shapes closer than this as touching.
constexpr btScalar kTouchDistance = btScalar(1e-4);

uint64_t PairKey(const Collider* a, const Collider* b) {
    uint64_t ha = a->HandleIndex(), hb = b->HandleIndex();
    return ha < hb ? (ha << 32) | hb : (hb << 32) | ha;
}

// Layers of a body's parts, for the queries' broadphase test.
int BodyLayerBits(const RigidBody* b, const std::vector<Collider*>& solids) {
    uint32_t bits = 0;
    for (const Collider* c : solids) bits |= LayerBit(c->gameObject().layer());
    if (!bits) bits = LayerBit(b->gameObject().layer());
    return static_cast<int>(bits);
}

float DragToDamping(float drag) { return std::clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 1.0f); }

// Whether a sphere of `radius` moving from `from` to `to` can touch the proxy's box sooner than
// the fraction `closest` of the way: the segment against the box grown by the radius (and the
// margin Bullet's own broadphase keeps). Bullet tests the box of the whole sweep only, so a shot
// across a crowd had each body in that box weighed by a time-of-impact search, thousands of
// instructions each.
bool SweepMayTouch(const btBroadphaseProxy& proxy, const btVector3& from, const btVector3& to, btScalar radius,
                   btScalar closest) {
    constexpr btScalar kMargin = 0.05f;
    const btVector3 grow(radius + kMargin, radius + kMargin, radius + kMargin);
    const btVector3 lo = proxy.m_aabbMin - grow, hi = proxy.m_aabbMax + grow;
    const btVector3 d = to - from;
    btScalar enter = 0, leave = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < btScalar(1e-9f)) {
            if (from[i] < lo[i] || from[i] > hi[i]) return false;
            continue;
        }
        btScalar t0 = (lo[i] - from[i]) / d[i], t1 = (hi[i] - from[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    // A touch there could come no sooner than the box is entered, and the sweep keeps only a hit
    // nearer than the nearest so far (in a crowd the first body met hides the ones behind it).
    return enter < closest;
}

// Whether a sphere of `radius` at `at` lies inside a lone capsule, sphere or box (plainly inside:
// false for any other shape, or at its surface).
bool StartsInside(const btCollisionObject& other, const btVector3& at, btScalar radius) {
    constexpr btScalar kPlainly = 1e-3f;
    const btCollisionShape* shape = other.getCollisionShape();
    const btTransform& pose = other.getWorldTransform();
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar reach = static_cast<const btSphereShape*>(shape)->getRadius() + radius - kPlainly;
            return reach > 0 && (at - pose.getOrigin()).length2() < reach * reach;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            btVector3 up(0, 0, 0);
            up[capsule->getUpAxis()] = capsule->getHalfHeight();
            const btVector3 a = pose(-up), b = pose(up), ab = b - a;
            const btScalar len2 = ab.length2();
            const btScalar t = len2 > 0 ? std::clamp((at - a).dot(ab) / len2, btScalar(0), btScalar(1)) : 0;
            const btScalar reach = capsule->getRadius() + radius - kPlainly;
            return reach > 0 && (at - (a + ab * t)).length2() < reach * reach;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 local = pose.invXform(at);
            const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            btScalar outside2 = 0;
            for (int i = 0; i < 3; ++i) {
                const btScalar o = std::fabs(local[i]) - half[i];
                if (o > 0) outside2 += o * o;
            }
            const btScalar reach = radius - kPlainly;
            return outside2 == 0 || (reach > 0 && outside2 < reach * reach);
        }
        default: return false;
    }
}

}  // namespace

struct PhysicsWorld::Impl {
    // Pairs are made only when the layers collide, at least one side has a body, a solid pair
    // has a simulated body, and the two are not parts of the same body.
    struct LayerFilter : btOverlapFilterCallback {
        const uint32_t* ignore = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
            auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
            int f0 = o0->getUserIndex2(), f1 = o1->getUserIndex2();
            int l0 = o0->getUserIndex(), l1 = o1->getUserIndex();
            if (l0 >= 0 && l0 < 32 && l1 >= 0 && l1 < 32 && (ignore[l0] & (1u << l1))) return false;
            int both = f0 | f1;
            if (!(both & kProxyHasBody)) return false;
            if (!(both & kProxyTrigger) && !(both & kProxyDynamic)) return false;
            const void* b0 = o0->getUserPointer();
            return !(b0 && b0 == o1->getUserPointer());
        }
    };

    // Shared filtering of the queries: layer bits in the broadphase group, triggers by option.
    struct QueryFilter {
        const PhysicsWorld* world;
        LayerMask mask;
        bool hitTriggers;
        bool Accept(const btBroadphaseProxy* proxy) const {
            if (!(static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask)) return false;
            auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return hitTriggers || !(obj->getUserIndex2() & kProxyTrigger);
        }
        Collider* Resolve(const btCollisionObject* obj, int child) const {
            Collider* c = world->ColliderOf(obj, child);
            if (!c || !MaskHasLayer(mask, c->gameObject().layer())) return nullptr;
            if (!hitTriggers && c->isTrigger) return nullptr;
            return c;
        }
    };

    struct RayCallback : btCollisionWorld::RayResultCallback {
        QueryFilter filter;
        std::vector<RaycastHit>* all = nullptr;
        btVector3 from, to;
        RaycastHit best;
        const void* ignoreBody = nullptr;  // a RigidBody whose objects the ray passes through
        const btCollisionObject* ignoreObject = nullptr;  // its Bullet body
        explicit RayCallback(const QueryFilter& f) : filter(f) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (ignoreBody) {
                auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (obj == ignoreObject || obj->getUserPointer() == ignoreBody) return false;
            }
            return filter.Accept(proxy);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            if (r.m_hitFraction <= kStartFraction) return m_closestHitFraction;
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            Collider* c = filter.Resolve(r.m_collisionObject, child);
            if (!c) return m_closestHitFraction;
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            RaycastHit hit;
            hit.point = FromBt(from.lerp(to, r.m_hitFraction));
            hit.normal = FromBt(n).Normalized();
            hit.distance = static_cast<float>(r.m_hitFraction * (to - from).length());
            hit.collider = c;
            hit.transform = &c->transform();
            hit.rigidbody = c->attachedRigidbody();
            if (all) {
                // One hit per collider: a mesh can be crossed several times.
                for (RaycastHit& h : *all)
                    if (h.collider == c) {
                        if (hit.distance < h.distance) h = hit;
                        return m_closestHitFraction;
                    }
                all->push_back(hit);
                m_collisionObject = r.m_collisionObject;
                return m_closestHitFraction;
            }
            if (r.m_hitFraction < m_closestHitFraction) {
                m_closestHitFraction = r.m_hitFraction;
                m_collisionObject = r.m_collisionObject;
                best = hit;
            }
            return m_closestHitFraction;
        }
    };

    struct SweepCallback : btCollisionWorld::ConvexResultCallback {
        QueryFilter filter;
        btVector3 from, to;
        RaycastHit best;
        bool found = false;
        btScalar radius = 0;
        explicit SweepCallback(const QueryFilter& f) : filter(f) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.Accept(proxy) && SweepMayTouch(*proxy, from, to, radius, m_closestHitFraction);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            if (r.m_hitFraction <= kStartFraction || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            Collider* c = filter.Resolve(r.m_hitCollisionObject, child);
            if (!c) return m_closestHitFraction;
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            m_closestHitFraction = r.m_hitFraction;
            best.point = FromBt(r.m_hitPointLocal);  // world space for convex sweeps
            best.normal = FromBt(n).Normalized();
            best.distance = static_cast<float>(r.m_hitFraction * (to - from).length());
            best.collider = c;
            best.transform = &c->transform();
            best.rigidbody = c->attachedRigidbody();
            found = true;
            return m_closestHitFraction;
        }
    };

    struct OverlapCallback : btCollisionWorld::ContactResultCallback {
        QueryFilter filter;
        const btCollisionObject* query = nullptr;
        const Collider* only = nullptr;  // when testing one collider's object directly
        std::vector<Collider*>* out = nullptr;
        uint32_t stamp = 0;
        int count = 0;
        explicit OverlapCallback(const QueryFilter& f) : filter(f) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(proxy); }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() > kTouchDistance) return 0;
            const btCollisionObject* other = w1->getCollisionObject();
            int child = index1;
            if (other == query) {
                other = w0->getCollisionObject();
                child = index0;
            }
            Collider* c = filter.Resolve(other, child);
            if (!c || c->queryStamp_ == stamp || (only && c != only)) return 0;
            c->queryStamp_ = stamp;
            ++count;
            if (out) out->push_back(c);
            return 0;
        }
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    LayerFilter filter;
    std::vector<ContactPoint> contacts;  // contact points of this step's pairs
    uint32_t queryStamp = 0;
    // The sphere of overlap queries, kept and resized: a crowd's eyes ask every frame.
    btSphereShape probeSphere{1.0f};
    btCollisionObject probe;
    Impl() { probe.setCollisionShape(&probeSphere); }
};

struct PhysicsWorld::LayerIndex {
    btDbvt tree;
    std::vector<btDbvtNode*> leaves;  // per slot of the layer's list; null until refreshed
    uint64_t epoch = ~0ull;

    // A collider's box in the tree reaches this far beyond its broadphase box, so small moves
    // leave the tree alone.
    static constexpr btScalar kMargin = btScalar(0.5);

    void Drop(size_t slot) {
        if (slot < leaves.size() && leaves[slot]) tree.remove(leaves[slot]);
        if (slot < leaves.size()) leaves[slot] = nullptr;
    }
};

// --- Construction ---

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene), impl_(std::make_unique<Impl>()), gravity_(Physics::kDefaultGravity) {
    for (uint32_t& row : ignoreMatrix_) row = 0;
    impl_->filter.ignore = ignoreMatrix_;
    impl_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&impl_->filter);
    impl_->world.setGravity(ToBt(gravity_));
    // Static objects keep their boxes; only moving ones are refreshed each step.
    impl_->world.setForceUpdateAllAabbs(false);
    // New broadphase pairs of moved objects are found once per step, tree against tree, instead
    // of one tree walk per moved object at each move: a crowd moves thousands of parts a frame.
    impl_->broadphase.m_deferedcollide = true;
    // A moving body's box reaches ahead of it along its motion, so the next few frames' moves stay
    // inside it and leave the tree alone (a crowd's bodies move a little every frame).
    impl_->broadphase.setVelocityPrediction(btScalar(0.5));
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the world goes; detach any that did not.
    for (HingeJoint* j : joints_)
        if (j) {
            BreakJoint(j);
            j->world_ = nullptr;
            j->registryIndex_ = -1;
        }
    for (Collider* c : colliders_)
        if (c) {
            DetachCollider(c);
            c->world_ = nullptr;
            c->registryIndex_ = -1;
        }
    for (RigidBody* b : bodies_)
        if (b) {
            if (b->inWorld_) impl_->world.removeRigidBody(b->body_.get());
            b->inWorld_ = false;
            b->world_ = nullptr;
            b->registryIndex_ = -1;
        }
    for (ConstantForce* f : forces_)
        if (f) f->registryIndex_ = -1;
}

// --- Settings ---

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
        Log::Error("IgnoreLayerCollision: layers must be between 0 and 31.");
        return;
    }
    uint32_t b1 = 1u << layer1, b2 = 1u << layer2;
    if (ignore) {
        ignoreMatrix_[layer1] |= b2;
        ignoreMatrix_[layer2] |= b1;
    } else {
        ignoreMatrix_[layer1] &= ~b2;
        ignoreMatrix_[layer2] &= ~b1;
    }
    // Existing pairs were accepted under the old matrix: drop them all so they are filtered again.
    btOverlappingPairCache* cache = impl_->broadphase.getOverlappingPairCache();
    btBroadphasePairArray& array = cache->getOverlappingPairArray();
    for (int i = array.size() - 1; i >= 0; --i) {
        btBroadphasePair& p = array[i];
        if (!impl_->filter.needBroadphaseCollision(p.m_pProxy0, p.m_pProxy1))
            cache->removeOverlappingPair(p.m_pProxy0, p.m_pProxy1, &impl_->dispatcher);
    }
    if (!ignore) {
        // Newly allowed pairs appear as objects move; re-add the static ones so they pair now.
        for (Collider* c : colliders_)
            if (c && c->inWorldObject_) {
                impl_->world.removeCollisionObject(c->object_.get());
                c->inWorldObject_ = false;
                AddStandalone(c);
            }
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return (ignoreMatrix_[layer1] & (1u << layer2)) != 0;
}

LayerMask PhysicsWorld::LayerCollisionMask(int layer) const {
    if (layer < 0 || layer > 31) return 0;
    return ~ignoreMatrix_[layer];
}

// --- Registration ---

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->world_ == this) return;
    c->world_ = this;
    if (!freeColliderSlots_.empty()) {
        c->registryIndex_ = freeColliderSlots_.back();
        freeColliderSlots_.pop_back();
        colliders_[static_cast<size_t>(c->registryIndex_)] = c;
        --freeColliders_;
    } else {
        c->registryIndex_ = static_cast<int>(colliders_.size());
        colliders_.push_back(c);
    }
    MarkDirty(c);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    if (c->world_ != this) return;
    DetachCollider(c);
    colliders_[static_cast<size_t>(c->registryIndex_)] = nullptr;
    freeColliderSlots_.push_back(c->registryIndex_);
    ++freeColliders_;
    c->registryIndex_ = -1;
    c->world_ = nullptr;
    if (c->inDirtyList_) {
        dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), c), dirty_.end());
        c->inDirtyList_ = false;
    }
}

void PhysicsWorld::AddBody(RigidBody* b) {
    if (b->world_ == this) return;
    b->world_ = this;
    if (!freeBodySlots_.empty()) {
        b->registryIndex_ = freeBodySlots_.back();
        freeBodySlots_.pop_back();
        bodies_[static_cast<size_t>(b->registryIndex_)] = b;
        dormant_[static_cast<size_t>(b->registryIndex_)] = 0;
        --freeBodies_;
    } else {
        b->registryIndex_ = static_cast<int>(bodies_.size());
        bodies_.push_back(b);
        dormant_.push_back(0);
    }
    b->shapeDirty_ = true;
    b->syncedVersion_ = 0xffffffffu;
    // Colliders below the body now belong to it.
    for (Collider* c : b->gameObject().GetComponentsInChildren<Collider>(true))
        if (c->world_ == this) MarkDirty(c);
}

void PhysicsWorld::RemoveBody(RigidBody* b) {
    if (b->world_ != this) return;
    BreakJointsOf(b);  // Bullet needs the constraints gone before their bodies
    if (b->body_) {
        b->velocity_ = FromBt(b->body_->getLinearVelocity());
        b->angularVelocity_ = FromBt(b->body_->getAngularVelocity());
    }
    if (b->inWorld_) impl_->world.removeRigidBody(b->body_.get());
    b->inWorld_ = false;
    // Its colliders fall back to a parent body or become static. Detaching and marking never
    // come back here, so the list can live in reused storage.
    std::vector<Collider*>& members = membersScratch_;
    members.assign(b->solids_.begin(), b->solids_.end());
    members.insert(members.end(), b->triggers_.begin(), b->triggers_.end());
    for (Collider* c : members) {
        DetachCollider(c);
        MarkDirty(c);
    }
    b->solids_.clear();
    b->triggers_.clear();
    bodies_[static_cast<size_t>(b->registryIndex_)] = nullptr;
    dormant_[static_cast<size_t>(b->registryIndex_)] = 0;
    freeBodySlots_.push_back(b->registryIndex_);
    ++freeBodies_;
    b->registryIndex_ = -1;
    b->world_ = nullptr;
}

void PhysicsWorld::AddConstantForce(ConstantForce* f) {
    if (f->registryIndex_ >= 0) return;
    if (!freeForceSlots_.empty()) {
        f->registryIndex_ = freeForceSlots_.back();
        freeForceSlots_.pop_back();
        forces_[static_cast<size_t>(f->registryIndex_)] = f;
        --freeForces_;
    } else {
        f->registryIndex_ = static_cast<int>(forces_.size());
        forces_.push_back(f);
    }
}

void PhysicsWorld::RemoveConstantForce(ConstantForce* f) {
    if (f->registryIndex_ < 0) return;
    forces_[static_cast<size_t>(f->registryIndex_)] = nullptr;
    freeForceSlots_.push_back(f->registryIndex_);
    ++freeForces_;
    f->registryIndex_ = -1;
}

void PhysicsWorld::AddJoint(HingeJoint* j) {
    if (j->world_ == this) return;
    j->world_ = this;
    j->registryIndex_ = static_cast<int>(joints_.size());
    joints_.push_back(j);
}

void PhysicsWorld::RemoveJoint(HingeJoint* j) {
    if (j->world_ != this) return;
    BreakJoint(j);
    joints_[static_cast<size_t>(j->registryIndex_)] = nullptr;
    j->registryIndex_ = -1;
    j->world_ = nullptr;
}

void PhysicsWorld::BreakJoint(HingeJoint* j) {
    if (j->formed_ && j->constraint_) impl_->world.removeConstraint(j->constraint_.get());
    j->constraint_.reset();
    j->formed_ = false;
    j->formedWith_ = j->formedConnected_ = nullptr;
}

void PhysicsWorld::BreakJointsOf(const RigidBody* b) {
    for (HingeJoint* j : joints_)
        if (j && j->formed_ && (j->formedWith_ == b || j->formedConnected_ == b)) BreakJoint(j);
}

void PhysicsWorld::SyncJoints() {
    for (HingeJoint* j : joints_) {
        if (!j) continue;
        RigidBody* own = j->GetComponent<RigidBody>();
        RigidBody* other = j->connectedBody.Get();
        bool ownReady = own && own->world_ == this && own->inWorld_;
        bool otherReady = !other || (other->world_ == this && other->inWorld_);
        if (j->formed_ && (j->formedWith_ != own || j->formedConnected_ != other || !ownReady || !otherReady))
            BreakJoint(j);
        if (j->formed_ || !ownReady || !otherReady || other == own) continue;
        // Pivot and axis in each body's frame, from the poses the bodies have now.
        Transform& t = j->transform();
        Vec3 worldAnchor = t.TransformPoint(j->anchor);
        Vec3 worldAxis = (t.rotation() * j->axis).Normalized();
        if (worldAxis == Vec3::Zero()) worldAxis = t.right();
        auto local = [](const RigidBody* b, const Vec3& p, const Vec3& dir, btVector3& pivot, btVector3& ax) {
            const btTransform& x = b->body_->getWorldTransform();
            pivot = x.invXform(ToBt(p));
            ax = x.getBasis().transpose() * ToBt(dir);
        };
        btVector3 pivotA, axisA;
        local(own, worldAnchor, worldAxis, pivotA, axisA);
        if (other) {
            btVector3 pivotB, axisB;
            local(other, worldAnchor, worldAxis, pivotB, axisB);
            j->constraint_ = std::make_unique<btHingeConstraint>(*own->body_, *other->body_, pivotA, pivotB, axisA, axisB);
        } else {
            j->constraint_ = std::make_unique<btHingeConstraint>(*own->body_, pivotA, axisA);
        }
        if (j->useLimits) j->constraint_->setLimit(j->minAngle * kDeg2Rad, j->maxAngle * kDeg2Rad);
        impl_->world.addConstraint(j->constraint_.get(), !j->enableCollision);
        j->formed_ = true;
        j->formedWith_ = own;
        j->formedConnected_ = other;
        own->body_->activate(true);
        if (other) other->body_->activate(true);
    }
}

void PhysicsWorld::MarkDirty(Collider* c) {
    c->needsRebuild_ = true;
    topologyDirty_ = true;
    if (!c->inDirtyList_) {
        c->inDirtyList_ = true;
        dirty_.push_back(c);
    }
}

// --- Topology: which collider belongs to which body ---

RigidBody* PhysicsWorld::FindBodyFor(const Collider* c) const {
    for (const Transform* t = &c->transform(); t; t = t->parent()) {
        if (!(t->gameObject().componentFamilies() & kFamilyRigidBody)) continue;
        for (const auto& comp : t->gameObject().components())
            if (auto* rb = ComponentAs<RigidBody>(comp.get()); rb && rb->world_ == this) return rb;
    }
    return nullptr;
}

void PhysicsWorld::RebuildTopology() {
    topologyDirty_ = false;
    // Attaching can mark more colliders (never in practice); index loop keeps that safe.
    for (size_t i = 0; i < dirty_.size(); ++i) {
        Collider* c = dirty_[i];
        c->inDirtyList_ = false;
        if (c->registryIndex_ < 0) continue;
        DetachCollider(c);
        AttachCollider(c);
        c->needsRebuild_ = false;
    }
    dirty_.clear();
}

void PhysicsWorld::ListLayer(Collider* c) {
    int layer = c->gameObject().layer();
    if (layer < 0 || layer > 31) return;
    auto& list = byLayer_[layer];
    c->listedLayer_ = layer;
    c->layerSlot_ = static_cast<int>(list.size());
    list.push_back(c);
    if (LayerIndex* index = layerIndex_[layer].get()) {
        index->leaves.push_back(nullptr);
        index->epoch = ~0ull;  // the new collider goes in at the next query
    }
}

PhysicsWorld::LayerIndex& PhysicsWorld::IndexOf(int layer) {
    std::unique_ptr<LayerIndex>& index = layerIndex_[layer];
    if (!index) {
        index = std::make_unique<LayerIndex>();
        index->leaves.assign(byLayer_[layer].size(), nullptr);
    }
    if (index->epoch != syncEpoch_) {
        index->epoch = syncEpoch_;
        const auto& list = byLayer_[layer];
        for (size_t slot = 0; slot < list.size(); ++slot) {
            Collider* c = list[slot];
            const btCollisionObject* obj = c->inWorldObject_ ? c->object_.get()
                                           : (c->body_ && c->body_->inWorld_ ? c->body_->body_.get() : nullptr);
            const btBroadphaseProxy* proxy = obj ? obj->getBroadphaseHandle() : nullptr;
            if (!proxy) {
                index->Drop(slot);
                continue;
            }
            const btDbvtVolume box = btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
            btDbvtNode*& leaf = index->leaves[slot];
            if (leaf && leaf->volume.Contain(box)) continue;
            btDbvtVolume fat = box;
            fat.Expand(btVector3(LayerIndex::kMargin, LayerIndex::kMargin, LayerIndex::kMargin));
            if (leaf)
                index->tree.update(leaf, fat);
            else
                leaf = index->tree.insert(fat, c);
        }
    }
    return *index;
}

void PhysicsWorld::UnlistLayer(Collider* c) {
    if (c->listedLayer_ < 0) return;
    auto& list = byLayer_[c->listedLayer_];
    size_t slot = static_cast<size_t>(c->layerSlot_);
    if (slot < list.size() && list[slot] == c) {
        if (LayerIndex* index = layerIndex_[c->listedLayer_].get()) {
            // The index's leaves move as the list does.
            index->Drop(slot);
            index->leaves[slot] = index->leaves.back();
            index->leaves.pop_back();
        }
        list[slot] = list.back();
        list[slot]->layerSlot_ = static_cast<int>(slot);
        list.pop_back();
    }
    c->listedLayer_ = c->layerSlot_ = -1;
}

void PhysicsWorld::DetachCollider(Collider* c) {
    UnlistLayer(c);
    if (RigidBody* b = c->body_) {
        auto& solids = b->solids_;
        if (auto it = std::find(solids.begin(), solids.end(), c); it != solids.end()) {
            solids.erase(it);
            b->shapeDirty_ = true;
        }
        auto& triggers = b->triggers_;
        triggers.erase(std::remove(triggers.begin(), triggers.end(), c), triggers.end());
    }
    if (c->inWorldObject_) {
        impl_->world.removeCollisionObject(c->object_.get());
        c->inWorldObject_ = false;
    }
    c->body_ = nullptr;
    c->childIndex_ = -1;
}

void PhysicsWorld::Wake(const RigidBody* b) {
    if (b->registryIndex_ >= 0) dormant_[static_cast<size_t>(b->registryIndex_)] = 0;
}

void PhysicsWorld::AttachCollider(Collider* c) {
    Transform& t = c->transform();
    c->syncedScale_ = t.lossyScale();
    c->shape_ = c->MakeShape(c->syncedScale_, c->shapeCenter_);
    c->signature_ = c->ShapeSignature();
    c->syncedVersion_ = t.worldVersion();
    c->syncedLayer_ = c->gameObject().layer();
    c->syncedTrigger_ = c->isTrigger;
    if (!c->shape_) return;  // nothing to collide with (a mesh collider without a mesh)
    RigidBody* b = FindBodyFor(c);
    if (b && !c->isTrigger) {
        if (dynamic_cast<MeshCollider*>(c) && !b->isKinematic) {
            Log::Warning("MeshCollider on '" + c->name() + "' is ignored: triangle meshes cannot be part of a "
                         "simulated body (make the body kinematic or use boxes).");
            return;
        }
        c->body_ = b;
        b->solids_.push_back(c);
        b->shapeDirty_ = true;
        Wake(b);
        ListLayer(c);
        return;
    }
    c->body_ = b;  // a trigger follows its body, if any
    if (b) {
        b->triggers_.push_back(c);
        Wake(b);
    }
    AddStandalone(c);
    ListLayer(c);
}

void PhysicsWorld::AddStandalone(Collider* c) {
    if (!c->object_) c->object_ = std::make_unique<btCollisionObject>();
    btCollisionObject* obj = c->object_.get();
    obj->setCollisionShape(c->shape_.get());
    int flags = kProxyStandalone | (c->isTrigger ? kProxyTrigger : 0) | (c->body_ ? kProxyHasBody : 0);
    int cf = btCollisionObject::CF_STATIC_OBJECT;
    if (c->isTrigger) cf |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(cf);
    obj->setUserIndex(c->gameObject().layer());
    obj->setUserIndex2(flags);
    obj->setUserIndex3(c->registryIndex_);
    obj->setUserPointer(c->body_);
    obj->setFriction(c->friction);
    obj->setRestitution(c->bounciness);
    PlaceStandalone(c);
    // Static shapes sleep (they never need refreshing); triggers on bodies stay awake to see
    // sleeping neighbours.
    if (c->body_)
        obj->forceActivationState(DISABLE_DEACTIVATION);
    else
        obj->forceActivationState(ISLAND_SLEEPING);
    impl_->world.addCollisionObject(obj, static_cast<int>(LayerBit(c->gameObject().layer())), -1);
    c->inWorldObject_ = true;
}

void PhysicsWorld::PlaceStandalone(Collider* c) {
    Transform& t = c->transform();
    Quat r = t.rotation();
    c->object_->setWorldTransform(ToBt(t.position() + r * c->shapeCenter_, r));
    c->object_->setInterpolationWorldTransform(c->object_->getWorldTransform());
}

void PhysicsWorld::RebuildBodyShape(RigidBody* b) {
    b->shapeDirty_ = false;
    if (!b->body_) return;  // built when the body is created
    Transform& bt = b->transform();
    Quat bodyRotInv = bt.rotation().Inverse();
    Vec3 bodyPos = bt.position();
    btCollisionShape* shape = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    if (!b->solids_.empty()) {
        compound = std::make_unique<btCompoundShape>(b->solids_.size() > 8);
        for (size_t i = 0; i < b->solids_.size(); ++i) {
            Collider* c = b->solids_[i];
            Transform& ct = c->transform();
            Quat cr = ct.rotation();
            Vec3 worldCenter = ct.position() + cr * c->shapeCenter_;
            compound->addChildShape(ToBt(bodyRotInv * (worldCenter - bodyPos), bodyRotInv * cr), c->shape_.get());
            c->childIndex_ = static_cast<int>(i);
        }
        shape = compound.get();
        b->body_->setFriction(b->solids_.front()->friction);
        b->body_->setRestitution(b->solids_.front()->bounciness);
    } else {
        if (!b->emptyShape_) b->emptyShape_ = std::make_unique<btEmptyShape>();
        shape = b->emptyShape_.get();
    }
    b->body_->setCollisionShape(shape);
    b->compound_ = std::move(compound);  // the old compound goes only now that nothing uses it
    b->appliedMass_ = -1.0f;             // inertia follows the shape
    if (b->inWorld_) {
        if (btBroadphaseProxy* proxy = b->body_->getBroadphaseHandle()) {
            impl_->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &impl_->dispatcher);
            proxy->m_collisionFilterGroup = BodyLayerBits(b, b->solids_);
        }
        impl_->world.updateSingleAabb(b->body_.get());
    }
}

// --- Synchronisation of the world with the scene ---

void PhysicsWorld::CreateBody(RigidBody* b) {
    if (!b->body_) {
        btRigidBody::btRigidBodyConstructionInfo info(b->EffectiveMass(), nullptr, nullptr);
        b->body_ = std::make_unique<btRigidBody>(info);
        b->shapeDirty_ = true;
    }
    if (b->shapeDirty_) {
        b->shapeDirty_ = false;
        RebuildBodyShape(b);  // needs body_, sets the shape
    }
    Transform& t = b->transform();
    b->body_->setWorldTransform(ToBt(t.position(), t.rotation()));
    b->body_->setInterpolationWorldTransform(b->body_->getWorldTransform());
    b->syncedVersion_ = t.worldVersion();
    b->appliedKinematic_ = -1;
    b->appliedLayer_ = -1;
    b->appliedMass_ = -1.0f;
    b->appliedGravity_ = -1;
    b->appliedConstraints_ = 0xffffffffu;
    b->appliedDrag_ = b->appliedAngularDrag_ = -1.0f;
    b->appliedCcd_ = -1;
    b->body_->setLinearVelocity(ToBt(b->velocity_));
    b->body_->setAngularVelocity(ToBt(b->angularVelocity_));
}

void PhysicsWorld::ReAddBody(RigidBody* b) {
    btRigidBody* body = b->body_.get();
    if (b->inWorld_) impl_->world.removeRigidBody(body);
    bool dynamic = !b->isKinematic;
    int flags = kProxyBody | kProxyHasBody | (dynamic ? kProxyDynamic : 0);
    body->setUserIndex(b->gameObject().layer());
    body->setUserIndex2(flags);
    body->setUserIndex3(-1);
    body->setUserPointer(b);
    // The broadphase group holds the layers of the body's parts, so queries on other layers skip
    // the body before any shape test; the exact part is checked per hit.
    impl_->world.addRigidBody(body, BodyLayerBits(b, b->solids_), -1);
    b->inWorld_ = true;
    b->appliedGravity_ = -1;  // addRigidBody resets the body's gravity
}

void PhysicsWorld::SyncBody(RigidBody* b, float dt, bool beforeStep) {
    if (!b->body_) CreateBody(b);
    if (b->shapeDirty_) RebuildBodyShape(b);
    btRigidBody* body = b->body_.get();
    Transform& t = b->transform();
    const int layer = b->gameObject().layer();
    const int kinematic = b->isKinematic ? 1 : 0;

    // Mass and flags are settled before the body (re-)enters the world: Bullet files a body as
    // static or simulated when it is added.
    const bool readd = !b->inWorld_ || kinematic != b->appliedKinematic_ || layer != b->appliedLayer_;
    if (readd) {
        if (kinematic) {
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
        } else {
            body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        }
        b->appliedKinematic_ = kinematic;
        b->appliedLayer_ = layer;
        b->appliedMass_ = -1.0f;
    }
    if (b->mass != b->appliedMass_) {
        b->appliedMass_ = b->mass;
        if (kinematic) {
            body->setMassProps(0, btVector3(0, 0, 0));
        } else {
            float m = b->EffectiveMass();
            btVector3 inertia(0, 0, 0);
            if (b->compound_)
                body->getCollisionShape()->calculateLocalInertia(m, inertia);
            else
                inertia = btVector3(1, 1, 1) * btScalar(0.1f * m);  // a half-metre ball
            body->setMassProps(m, inertia);
        }
        body->updateInertiaTensor();
    }
    if (readd) {
        ReAddBody(b);
        if (kinematic) {
            body->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            body->forceActivationState(ACTIVE_TAG);
            body->activate(true);
        }
    }
    const int gravityOn = b->useGravity ? 1 : 0;
    if (gravityOn != b->appliedGravity_ || !(b->appliedGravityVector_ == gravity_)) {
        b->appliedGravity_ = gravityOn;
        b->appliedGravityVector_ = gravity_;
        if (gravityOn) {
            body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(ToBt(gravity_));
        } else {
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0, 0, 0));
        }
        if (!kinematic) body->activate(true);
    }
    if (b->drag != b->appliedDrag_ || b->angularDrag != b->appliedAngularDrag_) {
        b->appliedDrag_ = b->drag;
        b->appliedAngularDrag_ = b->angularDrag;
        body->setDamping(DragToDamping(b->drag), DragToDamping(b->angularDrag));
    }
    if (b->constraints != b->appliedConstraints_) {
        b->appliedConstraints_ = b->constraints;
        uint32_t k = b->constraints;
        body->setLinearFactor(btVector3((k & kFreezePositionX) ? 0 : 1, (k & kFreezePositionY) ? 0 : 1,
                                        (k & kFreezePositionZ) ? 0 : 1));
        btVector3 angular((k & kFreezeRotationX) ? 0 : 1, (k & kFreezeRotationY) ? 0 : 1,
                          (k & kFreezeRotationZ) ? 0 : 1);
        body->setAngularFactor(angular);
        body->setAngularVelocity(body->getAngularVelocity() * angular);
    }
    const int ccd = b->collisionDetectionMode == CollisionDetectionMode::Continuous ? 1 : 0;
    if (ccd != b->appliedCcd_) {
        b->appliedCcd_ = ccd;
        if (ccd) {
            btVector3 lo, hi;
            body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 size = hi - lo;
            btScalar smallest = std::max(btScalar(0.01f), std::min({size.x(), size.y(), size.z()}));
            body->setCcdMotionThreshold(smallest * btScalar(0.5f));
            body->setCcdSweptSphereRadius(smallest * btScalar(0.4f));
        } else {
            body->setCcdMotionThreshold(0);
        }
    }

    // A transform moved by game code teleports the body.
    if (t.worldVersion() != b->syncedVersion_) {
        b->syncedVersion_ = t.worldVersion();
        body->setWorldTransform(ToBt(t.position(), t.rotation()));
        body->setInterpolationWorldTransform(body->getWorldTransform());
        impl_->world.updateSingleAabb(body);
        if (!kinematic) body->activate(true);
    }
    if (!beforeStep) return;

    if (b->hasMovePosition_ || b->hasMoveRotation_) {
        btTransform target = body->getWorldTransform();
        if (b->hasMovePosition_) target.setOrigin(ToBt(b->movePosition_));
        if (b->hasMoveRotation_) target.setRotation(ToBt(b->moveRotation_.Normalized()));
        body->setWorldTransform(target);
        // A kinematic body keeps its old interpolation pose, so the step derives its velocity
        // from the move and pushes what is in the way; a simulated one is just placed.
        if (!kinematic) {
            body->setInterpolationWorldTransform(target);
            body->activate(true);
        }
    }
    if (b->hasPendingForces_ && !kinematic) {
        body->applyCentralForce(ToBt(b->force_));
        body->applyTorque(ToBt(b->torque_));
        body->applyCentralImpulse(ToBt(b->impulse_));
        body->applyTorqueImpulse(ToBt(b->angularImpulse_));
        if (!(b->velocityChange_ == Vec3::Zero()))
            body->setLinearVelocity(body->getLinearVelocity() + ToBt(b->velocityChange_) * body->getLinearFactor());
        if (!(b->angularVelocityChange_ == Vec3::Zero()))
            body->setAngularVelocity(body->getAngularVelocity() +
                                     ToBt(b->angularVelocityChange_) * body->getAngularFactor());
        body->activate(true);
    }
    b->force_ = b->torque_ = b->impulse_ = b->angularImpulse_ = Vec3::Zero();
    b->velocityChange_ = b->angularVelocityChange_ = Vec3::Zero();
    b->hasPendingForces_ = false;
    if (b->sleepRequested_) {
        b->sleepRequested_ = false;
        if (!kinematic) {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->setActivationState(ISLAND_SLEEPING);
        }
    }
    // Bullet has no speed limit of its own.
    btScalar w = body->getAngularVelocity().length();
    if (b->maxAngularVelocity > 0 && w > b->maxAngularVelocity)
        body->setAngularVelocity(body->getAngularVelocity() * (b->maxAngularVelocity / w));
    b->preStepVelocity_ = FromBt(body->getLinearVelocity());
    // Where a continuous body begins the step, for the sweep after it.
    if (b->appliedCcd_ == 1 && !kinematic && body->getCcdMotionThreshold() > 0 && body->isActive())
        sweptStarts_.emplace_back(b, FromBt(body->getWorldTransform().getOrigin()));
    (void)dt;
}

void PhysicsWorld::SyncBodyForQueries(RigidBody* b) {
    if (!b->body_ || !b->inWorld_ || b->shapeDirty_ || b->gameObject().layer() != b->appliedLayer_) {
        SyncBody(b, 0.0f, false);
        return;
    }
    Transform& t = b->transform();
    if (t.worldVersion() == b->syncedVersion_) return;
    // A transform moved by game code teleports the body (as SyncBody does).
    b->syncedVersion_ = t.worldVersion();
    btRigidBody* body = b->body_.get();
    body->setWorldTransform(ToBt(t.position(), t.rotation()));
    body->setInterpolationWorldTransform(body->getWorldTransform());
    impl_->world.updateSingleAabb(body);
    if (!b->isKinematic) body->activate(true);
}

void PhysicsWorld::SyncCollider(Collider* c) {
    Transform& t = c->transform();
    if (c->isTrigger != c->syncedTrigger_ || c->gameObject().layer() != c->syncedLayer_) {
        DetachCollider(c);
        AttachCollider(c);
        return;
    }
    bool moved = t.worldVersion() != c->syncedVersion_;
    bool reshape = c->ShapeSignature() != c->signature_;
    if (moved) {
        c->syncedVersion_ = t.worldVersion();
        Vec3 scale = t.lossyScale();
        if (!(scale == c->syncedScale_)) {
            c->syncedScale_ = scale;
            reshape = true;
        }
    }
    if (reshape) {
        c->signature_ = c->ShapeSignature();
        std::unique_ptr<btCollisionShape> shape = c->MakeShape(c->syncedScale_, c->shapeCenter_);
        if (!shape || !c->shape_) {
            // Appearing or vanishing shape: attach again from scratch.
            DetachCollider(c);
            AttachCollider(c);
            return;
        }
        if (c->inWorldObject_) {
            c->object_->setCollisionShape(shape.get());
            if (btBroadphaseProxy* proxy = c->object_->getBroadphaseHandle())
                impl_->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &impl_->dispatcher);
        }
        c->shape_ = std::move(shape);
        if (c->body_ && !c->isTrigger) c->body_->shapeDirty_ = true;
        moved = true;
    }
    if (!moved) return;
    if (c->inWorldObject_) {
        PlaceStandalone(c);
        impl_->world.updateSingleAabb(c->object_.get());
    } else if (RigidBody* b = c->body_; b && b->compound_ && !b->shapeDirty_ && &c->gameObject() != &b->gameObject()) {
        // A part on a child object: keep its pose relative to the body.
        Transform& bt = b->transform();
        Quat inv = bt.rotation().Inverse();
        Quat cr = t.rotation();
        Vec3 worldCenter = t.position() + cr * c->shapeCenter_;
        if (c->childIndex_ >= 0 && c->childIndex_ < b->compound_->getNumChildShapes())
            b->compound_->updateChildTransform(c->childIndex_, ToBt(inv * (worldCenter - bt.position()), inv * cr));
    }
}

void PhysicsWorld::SyncAll(bool beforeStep, float dt) {
    if (topologyDirty_) RebuildTopology();
    for (Collider* c : colliders_) {
        if (!c) continue;
        // Static scenery never moves; its objects are skipped once attached.
        if (c->gameObject().isStatic() && c->syncedVersion_ == c->transform().worldVersion()) continue;
        SyncCollider(c);
    }
    if (topologyDirty_) RebuildTopology();  // a trigger or layer switch re-attached something
    if (beforeStep) {
        for (size_t i = 0; i < bodies_.size(); ++i) {
            RigidBody* b = bodies_[i];
            if (!b) continue;
            dormant_[i] = Dormant(b) ? 1 : 0;
            if (!dormant_[i]) SyncBody(b, dt, true);
        }
    } else {
        // Queries see poses, shapes and layers; mass, gravity, drag, constraints and the
        // kinematic switch matter only to the step, which applies them.
        for (size_t i = 0; i < bodies_.size(); ++i) {
            RigidBody* b = bodies_[i];
            if (!b || dormant_[i]) continue;
            if (Dormant(b)) dormant_[i] = 1;
            else SyncBodyForQueries(b);
        }
    }
    if (beforeStep && !joints_.empty()) SyncJoints();
    syncedFrame_ = Time::frameCount();
    syncedInFixed_ = Time::inFixedStep();
    syncedStep_ = steps_;
    ++syncEpoch_;
}

bool PhysicsWorld::Dormant(RigidBody* b) {
    // A kinematic body with no colliders that nothing moves or holds touches nothing: a crowd's
    // ragdolls wait like that until a death arms them. It leaves the world until it changes.
    if (!b->isKinematic || !b->solids_.empty() || !b->triggers_.empty() || b->shapeDirty_ ||
        b->hasMovePosition_ || b->hasMoveRotation_)
        return false;
    for (HingeJoint* j : joints_)
        if (j && (j->connectedBody.Get() == b || j->GetComponent<RigidBody>() == b)) return false;
    if (b->inWorld_) {
        impl_->world.removeRigidBody(b->body_.get());
        b->inWorld_ = false;
    }
    return true;
}

void PhysicsWorld::SyncQueriesOnce() {
    if (syncedFrame_ != Time::frameCount() || syncedInFixed_ != Time::inFixedStep() || syncedStep_ != steps_) {
        SyncAll(false, 0.0f);
        return;
    }
    if (!topologyDirty_) return;
    // Colliders switched on or off since this phase's sweep (a bullet from the pool, a death):
    // attach just those, and bring their bodies' shapes up to date, rather than sweeping every
    // collider again. Everything else keeps the pose this phase's queries have seen.
    touchedScratch_.clear();
    rebuiltScratch_.assign(dirty_.begin(), dirty_.end());
    for (Collider* c : rebuiltScratch_)
        if (c->body_) touchedScratch_.push_back(c->body_);  // the body it leaves
    RebuildTopology();
    for (Collider* c : rebuiltScratch_)
        if (c->registryIndex_ >= 0 && c->body_) touchedScratch_.push_back(c->body_);  // the one it joins
    for (RigidBody* b : touchedScratch_)
        if (b->world_ == this && b->shapeDirty_) SyncBodyForQueries(b);
}

void PhysicsWorld::SyncTransforms() { SyncAll(false, 0.0f); }

void PhysicsWorld::ApplyConstantForces() {
    for (ConstantForce* f : forces_) {
        if (!f) continue;
        RigidBody* b = f->GetComponent<RigidBody>();
        if (!b || b->world_ != this) continue;
        Quat r = b->rotation();
        b->AccumulateForce(f->force + r * f->relativeForce, ForceMode::Force);
        b->AccumulateTorque(f->torque + r * f->relativeTorque, ForceMode::Force);
    }
}

// --- The step ---

void PhysicsWorld::FixedStep(float dt) {
    if (dt <= 0.0f) return;
    inStep_ = true;
    if (!(impl_->world.getGravity() == ToBt(gravity_))) impl_->world.setGravity(ToBt(gravity_));
    ApplyConstantForces();
    sweptStarts_.clear();
    SyncAll(true, dt);
    impl_->world.stepSimulation(dt, 0, dt);
    ++steps_;
    SweepFastBodies();
    WriteBackPoses();
    inStep_ = false;
    CollectPairs();
    DiffPairs();
    DispatchEvents();
}

namespace {

// The nearest solid the sphere meets that the body collides with: not its own parts, not a
// trigger, not a layer it ignores, and not a surface it moves away from or along.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    btRigidBody* me;
    const btOverlapFilterCallback* filter;
    btVector3 motion;
    btScalar allowedPenetration;
    btScalar radius;
    // A body of triggers only (a shot) passes on out of a solid it begins the step inside (a
    // crowd it flies through): held there it would only slide about inside it.
    bool passesOut;
    SweepCallback(btRigidBody* body, const btOverlapFilterCallback* f, const btVector3& from,
                  const btVector3& to, btScalar allowed, btScalar sphereRadius, bool triggersOnly)
        : ClosestConvexResultCallback(from, to), me(body), filter(f), motion(to - from), allowedPenetration(allowed),
          radius(sphereRadius), passesOut(triggersOnly) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == me || !other->hasContactResponse() || (other->getUserIndex2() & kProxyTrigger)) return false;
        btBroadphaseProxy* mine = me->getBroadphaseHandle();
        return mine && filter->needBroadphaseCollision(mine, proxy) &&
               SweepMayTouch(*proxy, m_convexFromWorld, m_convexToWorld, radius, m_closestHitFraction) &&
               !(passesOut && StartsInside(*other, m_convexFromWorld, radius));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitCollisionObject == me) return 1;
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (normal.dot(motion) >= -allowedPenetration) return 1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// How far `shape`, placed at `pose`, reaches from the pose's origin along `dir` (a unit vector);
// `fallback` when it has no convex part to ask.
btScalar ReachAlong(const btCollisionShape* shape, const btTransform& pose, const btVector3& dir, btScalar fallback) {
    auto reachOf = [&](const btConvexShape* convex, const btTransform& at) {
        const btVector3 local = convex->localGetSupportingVertex(at.getBasis().transpose() * dir);
        return (at(local) - pose.getOrigin()).dot(dir);
    };
    if (shape->isConvex()) return reachOf(static_cast<const btConvexShape*>(shape), pose);
    if (!shape->isCompound()) return fallback;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    bool found = false;
    btScalar most = 0;
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        if (!child->isConvex()) continue;
        const btScalar r = reachOf(static_cast<const btConvexShape*>(child), pose * compound->getChildTransform(i));
        most = found ? std::max(most, r) : r;
        found = true;
    }
    return found ? most : fallback;
}

}  // namespace

// Bullet sweeps fast bodies only when their shape is convex, and a body here is always a
// compound of its colliders; so continuous bodies are swept here: a sphere of the body's swept
// radius from where the step began to where it ended. A hit ends the body's motion on the surface
// it would have passed, as a contact would: its shape is put against the surface (the sphere sits
// on the body's origin, which may be its feet rather than its centre) and its velocity into the
// surface is removed. Left with that velocity it would only pass the surface again in the next
// step and be put back, for ever, without a contact ever forming.
void PhysicsWorld::SweepFastBodies() {
    for (const auto& [b, startPos] : sweptStarts_) {
        if (!b->body_ || !b->inWorld_) continue;  // removed by nothing in a step, but cheap to check
        btRigidBody& body = *b->body_;
        const btVector3 from = ToBt(startPos);
        const btVector3 to = body.getWorldTransform().getOrigin();
        const btScalar threshold = body.getCcdMotionThreshold();
        if ((to - from).length2() <= threshold * threshold) continue;
        const btScalar radius = body.getCcdSweptSphereRadius();
        btSphereShape sphere(radius);
        const btScalar allowed = impl_->world.getDispatchInfo().m_allowedCcdPenetration;
        SweepCallback hit(&body, &impl_->filter, from, to, allowed, radius, b->solids_.empty());
        btTransform a = body.getWorldTransform(), z = body.getWorldTransform();
        a.setOrigin(from);
        impl_->world.convexSweepTest(&sphere, a, z, hit, allowed);
        if (!hit.hasHit() || hit.m_closestHitFraction >= 1) continue;
        btTransform clamped = body.getWorldTransform();
        clamped.setOrigin(from.lerp(to, hit.m_closestHitFraction));
        btVector3 normal = hit.m_hitNormalWorld;
        if (normal.length2() > btScalar(1e-12)) {
            normal.normalize();
            // The sphere's centre is `radius` off the surface; the body's shape reaches
            // `reach` toward it. Close the difference along the normal.
            const btScalar height = (clamped.getOrigin() - hit.m_hitPointWorld).dot(normal);
            const btScalar reach = ReachAlong(body.getCollisionShape(), clamped, -normal, radius);
            clamped.setOrigin(clamped.getOrigin() - normal * (height - reach));
            const btVector3 v = body.getLinearVelocity();
            const btScalar into = v.dot(normal);
            if (into < 0) body.setLinearVelocity(v - normal * into);
        }
        body.setWorldTransform(clamped);
        body.setInterpolationWorldTransform(clamped);
        body.setInterpolationLinearVelocity(body.getLinearVelocity());
        if (btMotionState* ms = body.getMotionState()) ms->setWorldTransform(clamped);
        impl_->world.updateSingleAabb(&body);
    }
}

void PhysicsWorld::WriteBackPoses() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        RigidBody* b = bodies_[i];
        if (!b || dormant_[i] || !b->inWorld_) continue;  // a dormant body is out of the world
        btRigidBody* body = b->body_.get();
        bool moved = b->isKinematic ? (b->hasMovePosition_ || b->hasMoveRotation_) : body->isActive();
        b->hasMovePosition_ = b->hasMoveRotation_ = false;
        if (!moved) continue;
        const btTransform& x = body->getWorldTransform();
        Transform& t = b->transform();
        t.SetPositionAndRotation(FromBt(x.getOrigin()), FromBt(x.getRotation()));
        b->syncedVersion_ = t.worldVersion();
    }
}

Collider* PhysicsWorld::ColliderOf(const void* bulletObject, int childIndex) const {
    auto* obj = static_cast<const btCollisionObject*>(bulletObject);
    int flags = obj->getUserIndex2();
    if (flags & kProxyStandalone) {
        int slot = obj->getUserIndex3();
        return slot >= 0 && static_cast<size_t>(slot) < colliders_.size() ? colliders_[static_cast<size_t>(slot)]
                                                                          : nullptr;
    }
    if (flags & kProxyBody) {
        auto* b = static_cast<RigidBody*>(obj->getUserPointer());
        if (!b || b->solids_.empty()) return nullptr;
        if (childIndex < 0 || static_cast<size_t>(childIndex) >= b->solids_.size()) childIndex = 0;
        return b->solids_[static_cast<size_t>(childIndex)];
    }
    return nullptr;
}

void PhysicsWorld::CollectPairs() {
    pairs_.clear();
    impl_->contacts.clear();
    btCollisionDispatcher& d = impl_->dispatcher;
    const int n = d.getNumManifolds();
    // Room to spare, so a crowd pressing closer than before does not allocate step after step.
    const size_t most = static_cast<size_t>(n);
    if (pairs_.capacity() < most) pairs_.reserve(4 * most);
    if (impl_->contacts.capacity() < 4 * most) impl_->contacts.reserve(16 * most);
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        Collider* c0 = ColliderOf(m->getBody0(), first.m_index0);
        Collider* c1 = ColliderOf(m->getBody1(), first.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        bool trigger = c0->isTrigger || c1->isTrigger;
        btScalar nearest = first.getDistance();
        for (int k = 1; k < points; ++k) nearest = std::min(nearest, m->getContactPoint(k).getDistance());
        // Triggers report real overlap; solid contacts keep Bullet's small contact margin.
        if (trigger && nearest > kTouchDistance) continue;
        Pair p;
        p.key = PairKey(c0, c1);
        bool c0First = c0->HandleIndex() < c1->HandleIndex();
        p.a = c0First ? c0 : c1;
        p.b = c0First ? c1 : c0;
        p.trigger = trigger;
        p.firstContact = static_cast<int>(impl_->contacts.size());
        p.contactCount = 0;
        if (!trigger) {
            Collider* a = c0First ? c0 : c1;
            Collider* b = c0First ? c1 : c0;
            for (int k = 0; k < points; ++k) {
                const btManifoldPoint& mp = m->getContactPoint(k);
                // Bullet's normal points from body 1 toward body 0.
                Vec3 normal = FromBt(mp.m_normalWorldOnB);
                ContactPoint cp;
                cp.point = FromBt(mp.getPositionWorldOnB());
                cp.normal = c0First ? normal : -normal;
                cp.separation = static_cast<float>(mp.getDistance());
                cp.thisCollider = a;
                cp.otherCollider = b;
                impl_->contacts.push_back(cp);
                ++p.contactCount;
            }
        }
        pairs_.push_back(p);
    }
    std::sort(pairs_.begin(), pairs_.end());
    pairs_.erase(std::unique(pairs_.begin(), pairs_.end(), [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                 pairs_.end());
}

void PhysicsWorld::DiffPairs() {
    events_.clear();
    // At most one event per pair of this step and the last: room for as many as both lists
    // hold, so events allocate only when the lists themselves grew.
    const size_t most = pairs_.capacity() + previousPairs_.capacity();
    if (events_.capacity() < most) events_.reserve(most);
    auto alive = [](const Pair& p) {
        Collider* a = p.a.Get();
        Collider* b = p.b.Get();
        return a && b && a->registryIndex_ >= 0 && b->registryIndex_ >= 0;
    };
    size_t i = 0, j = 0;
    while (i < previousPairs_.size() || j < pairs_.size()) {
        if (j < pairs_.size() && (i >= previousPairs_.size() || pairs_[j].key < previousPairs_[i].key)) {
            const Pair& p = pairs_[j++];
            events_.push_back({p.a, p.b, true, p.trigger, p.firstContact, p.contactCount});
        } else if (i < previousPairs_.size() && (j >= pairs_.size() || previousPairs_[i].key < pairs_[j].key)) {
            const Pair& p = previousPairs_[i++];
            if (alive(p)) events_.push_back({p.a, p.b, false, p.trigger, 0, 0});
        } else {
            ++i;
            ++j;
        }
    }
    previousPairs_.swap(pairs_);
}

void PhysicsWorld::DispatchEvents() {
    // Callbacks may add or remove colliders; events hold handles and copied contact points.
    for (size_t i = 0; i < events_.size(); ++i) {
        Event e = events_[i];
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!a || !b) continue;
        Deliver(a, b, e, true);
        a = e.a.Get();
        b = e.b.Get();
        if (!a || !b) continue;
        Deliver(b, a, e, false);
    }
    events_.clear();
}

void PhysicsWorld::Deliver(Collider* self, Collider* other, const Event& e, bool selfIsA) {
    SceneObject* targets[2] = {&self->gameObject(), nullptr};
    RigidBody* selfBody = self->body_;
    if (selfBody && &selfBody->gameObject() != targets[0]) targets[1] = &selfBody->gameObject();
    const uint32_t hook = e.trigger ? kHookTrigger : kHookCollision;

    Collision* col = nullptr;
    if (!e.trigger) {
        col = &scratchCollision_;
        RigidBody* otherBody = other->body_;
        col->collider = other;
        col->rigidbody = otherBody;
        col->gameObject = otherBody ? &otherBody->gameObject() : &other->gameObject();
        col->transform = &col->gameObject->transform();
        Vec3 otherV = otherBody && !otherBody->isKinematic ? otherBody->preStepVelocity_ : Vec3::Zero();
        Vec3 selfV = selfBody && !selfBody->isKinematic ? selfBody->preStepVelocity_ : Vec3::Zero();
        col->relativeVelocity = e.enter ? otherV - selfV : Vec3::Zero();
        col->contacts.clear();
        for (int k = 0; k < e.contactCount; ++k) {
            ContactPoint cp = impl_->contacts[static_cast<size_t>(e.firstContact + k)];
            if (!selfIsA) {
                cp.normal = -cp.normal;
                std::swap(cp.thisCollider, cp.otherCollider);
            }
            col->contacts.push_back(cp);
        }
    }
    for (SceneObject* target : targets) {
        if (!target || !target->activeInHierarchy()) continue;
        const auto& comps = target->components();
        for (size_t k = 0; k < comps.size(); ++k) {
            Component* c = comps[k].get();
            if (!(c->Hooks() & hook) || !c->isActiveAndEnabled() || c->IsDestroyRequested()) continue;
            if (e.trigger) {
                if (e.enter)
                    Scene::Guard(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*other); });
                else
                    Scene::Guard(c, "OnTriggerExit", [&] { c->OnTriggerExit(*other); });
            } else {
                // A receiver may run a query that reuses nothing of ours, but copy to be safe
                // against a nested step writing the scratch record. The copies are kept, one
                // per nesting depth, so their contact lists keep their storage.
                if (deliverCopies_.size() <= deliverDepth_) deliverCopies_.push_back(std::make_unique<Collision>());
                Collision& copy = *deliverCopies_[deliverDepth_];
                copy = *col;
                ++deliverDepth_;
                if (e.enter)
                    Scene::Guard(c, "OnCollisionEnter", [&] { c->OnCollisionEnter(copy); });
                else
                    Scene::Guard(c, "OnCollisionExit", [&] { c->OnCollisionExit(copy); });
                --deliverDepth_;
            }
        }
    }
}

// --- Queries ---

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction triggers, RaycastHit* hit, const RigidBody* ignore) {
    Vec3 dir = direction.Normalized();
    if (dir == Vec3::Zero() || !(maxDistance > 0.0f)) return false;
    SyncQueriesOnce();
    bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers
                                                                      : triggers == QueryTriggerInteraction::Collide;
    Impl::RayCallback cb({this, mask, hitTriggers});
    if (ignore) {
        cb.ignoreBody = ignore;
        cb.ignoreObject = ignore->body_.get();
    }
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + dir * std::min(maxDistance, kMaxQueryDistance));
    impl_->world.rayTest(cb.from, cb.to, cb);
    if (!cb.hasHit()) return false;
    if (hit) *hit = cb.best;
    return true;
}

void PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                              QueryTriggerInteraction triggers, std::vector<RaycastHit>& out) {
    out.clear();
    Vec3 dir = direction.Normalized();
    if (dir == Vec3::Zero() || !(maxDistance > 0.0f)) return;
    SyncQueriesOnce();
    bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers
                                                                      : triggers == QueryTriggerInteraction::Collide;
    Impl::RayCallback cb({this, mask, hitTriggers});
    cb.all = &out;
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + dir * std::min(maxDistance, kMaxQueryDistance));
    impl_->world.rayTest(cb.from, cb.to, cb);
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              LayerMask mask, QueryTriggerInteraction triggers, RaycastHit* hit) {
    Vec3 dir = direction.Normalized();
    if (dir == Vec3::Zero() || !(maxDistance > 0.0f) || !(radius > 0.0f)) return false;
    SyncQueriesOnce();
    bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers
                                                                      : triggers == QueryTriggerInteraction::Collide;
    Impl::SweepCallback cb({this, mask, hitTriggers});
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + dir * std::min(maxDistance, kMaxQueryDistance));
    cb.radius = radius;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), cb.from), to(btQuaternion::getIdentity(), cb.to);
    impl_->world.convexSweepTest(&sphere, from, to, cb, 0);
    if (!cb.found) return false;
    if (hit) *hit = cb.best;
    return true;
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggerInteraction triggers,
                                std::vector<Collider*>* out, bool stopAtFirst) {
    if (out) out->clear();
    if (!(radius >= 0.0f)) return 0;
    SyncQueriesOnce();
    bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers
                                                                      : triggers == QueryTriggerInteraction::Collide;
    impl_->probeSphere.setUnscaledRadius(std::max(radius, 1e-4f));
    btCollisionObject& probe = impl_->probe;
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    Impl::OverlapCallback cb({this, mask, hitTriggers});
    cb.query = &probe;
    cb.out = out;
    if (++impl_->queryStamp == 0) {
        // Stamps wrapped: clear them so none matches by accident.
        for (Collider* c : colliders_)
            if (c) c->queryStamp_ = 0;
        impl_->queryStamp = 1;
    }
    cb.stamp = impl_->queryStamp;

    // A mask of sparse layers (the hero among a thousand enemies) tests its few colliders
    // directly instead of walking the broadphase over everything around; a mask of layers with
    // more than a few finds its candidates in the layers' own trees first, while they are small
    // enough to refresh cheaply or a small part of the world (a huge layer is refreshed at a
    // cost the broadphase walk undercuts). Both take the candidates in the same order (layer,
    // then place in the layer's list), so a layer growing past the first limit answers as before.
    constexpr size_t kDirectLimit = 32;
    constexpr size_t kIndexedLimit = 512;
    constexpr size_t kIndexedShare = 4;  // or at most a quarter of the world's colliders
    size_t candidates = 0;
    for (uint32_t bits = mask; bits; bits &= bits - 1) candidates += byLayer_[std::countr_zero(bits)].size();
    const bool indexed = candidates > kDirectLimit;
    if (indexed && candidates > kIndexedLimit && candidates * kIndexedShare > static_cast<size_t>(colliderCount())) {
        impl_->world.contactTest(&probe, cb);
        return cb.count;
    }
    Bounds query{center, {radius, radius, radius}};
    auto test = [&](Collider* c) {
        if (!hitTriggers && c->isTrigger) return false;
        const btCollisionObject* obj = c->inWorldObject_ ? c->object_.get()
                                       : (c->body_ && c->body_->inWorld_ ? c->body_->body_.get() : nullptr);
        if (!obj || !c->bounds().Intersects(query)) return false;
        cb.only = c;
        impl_->world.contactPairTest(&probe, const_cast<btCollisionObject*>(obj), cb);
        return stopAtFirst && cb.count > 0;
    };
    if (!indexed) {
        for (uint32_t bits = mask; bits; bits &= bits - 1) {
            const int l = std::countr_zero(bits);
            for (size_t i = 0; i < byLayer_[l].size(); ++i)
                if (test(byLayer_[l][i])) return cb.count;
        }
        return cb.count;
    }
    std::vector<Collider*>& found = overlapScratch_;
    std::vector<const btDbvtNode*>& stack = overlapStack_;
    const btDbvtVolume box = btDbvtVolume::FromCR(ToBt(center), btScalar(radius));
    for (uint32_t bits = mask; bits; bits &= bits - 1) {
        const int l = std::countr_zero(bits);
        if (byLayer_[l].empty()) continue;
        LayerIndex& index = IndexOf(l);
        found.clear();
        // The tree's walk, on kept storage (Bullet's own allocates its stack every call).
        stack.clear();
        if (index.tree.m_root) stack.push_back(index.tree.m_root);
        while (!stack.empty()) {
            const btDbvtNode* n = stack.back();
            stack.pop_back();
            if (!Intersect(n->volume, box)) continue;
            if (n->isleaf()) {
                found.push_back(static_cast<Collider*>(n->data));
            } else {
                stack.push_back(n->childs[0]);
                stack.push_back(n->childs[1]);
            }
        }
        std::sort(found.begin(), found.end(), [](const Collider* a, const Collider* b) { return a->layerSlot_ < b->layerSlot_; });
        for (Collider* c : found)
            if (test(c)) return cb.count;
    }
    return cb.count;
}

}  // namespace engine
