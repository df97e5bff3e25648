// Small value types shared by the physics components and queries: layer masks, query options,
// force modes, body constraints and world-space bounds.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

// A set of layers 0..31, one bit per layer (bit n = layer n).
using LayerMask = uint32_t;

inline constexpr LayerMask LayerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
inline constexpr bool MaskHasLayer(LayerMask mask, int layer) { return (mask & LayerBit(layer)) != 0; }

// Whether a query reports trigger volumes. UseGlobal follows Physics::queriesHitTriggers.
enum class QueryTriggerInteraction : int32_t { UseGlobal = 0, Ignore = 1, Collide = 2 };

// How AddForce interprets its vector.
enum class ForceMode : int32_t {
    Force = 0,           // newtons, spread over the next physics step (mass matters)
    Acceleration = 5,    // m/s², spread over the next step (mass ignored)
    Impulse = 1,         // N·s, applied at once at the next step (mass matters)
    VelocityChange = 2,  // m/s, applied at once at the next step (mass ignored)
};

// Degrees of freedom a body may not use, in world axes. Combine with |.
enum RigidbodyConstraints : uint32_t {
    kConstraintNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

// Discrete checks contacts at the step's poses; Continuous also sweeps fast bodies so thin
// walls cannot be skipped (use it for bullets).
enum class CollisionDetectionMode : int32_t { Discrete = 0, Continuous = 1 };

// Bounds (world-space boxes) live in engine/core/Math.h, shared with the renderer.

}  // namespace engine
