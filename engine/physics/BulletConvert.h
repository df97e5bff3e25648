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

// FNV-1a over the bytes of a few floats: a cheap change detector for shape fields.
class SignatureBuilder {
public:
    SignatureBuilder& Add(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            hash_ ^= (bits >> (8 * i)) & 0xffu;
            hash_ *= 1099511628211ull;
        }
        return *this;
    }
    SignatureBuilder& Add(const Vec3& v) { return Add(v.x).Add(v.y).Add(v.z); }
    SignatureBuilder& Add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            hash_ ^= (v >> (8 * i)) & 0xffu;
            hash_ *= 1099511628211ull;
        }
        return *this;
    }
    uint64_t Get() const { return hash_; }

private:
    uint64_t hash_ = 1469598103934665603ull;
};

}  // namespace engine::physics_detail
