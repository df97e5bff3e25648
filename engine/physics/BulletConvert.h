// Conversions between the engine's math types and Bullet's (internal to engine/physics).
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstring>

#include "engine/core/Math.h"

namespace engine::physics_detail {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) {
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
            static_cast<float>(q.w())};
}
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q.Normalized()), ToBt(p)); }

// A cheap change detector for shape fields: FNV-1a over whole 32-bit words (the world checks
// every moving collider's shape at each synchronisation, so this is on a hot path).
class SignatureBuilder {
public:
    SignatureBuilder& Add(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return Word(bits);
    }
    SignatureBuilder& Add(const Vec3& v) { return Add(v.x).Add(v.y).Add(v.z); }
    SignatureBuilder& Add(uint64_t v) { return Word(static_cast<uint32_t>(v)).Word(static_cast<uint32_t>(v >> 32)); }
    uint64_t Get() const { return hash_; }

private:
    SignatureBuilder& Word(uint32_t w) {
        hash_ = (hash_ ^ w) * 1099511628211ull;
        return *this;
    }
    uint64_t hash_ = 1469598103934665603ull;
};

}  // namespace engine::physics_detail
