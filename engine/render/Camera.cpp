/*
 * Keeps a registry of enabled cameras, picks the one to draw with, and converts between world and
 * screen. OnEnable adds a camera, while OnDisable and the destructor take it out, so the registry
 * holds no dangling pointers. Both matrices are cached and rebuilt only when their inputs change,
 * and WorldToScreenPoint goes through them; ScreenPointToRay works the inverse from the field of
 * view directly.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cams;
    return cams;
}

// Highest depth; on a tie the camera enabled last wins (the one just switched on).
Camera* Best(bool taggedOnly) {
    Camera* best = nullptr;
    for (Camera* c : Registry()) {
        if (taggedOnly && !c->gameObject().CompareTag("MainCamera")) continue;
        if (!best || c->depth >= best->depth) best = c;
    }
    return best;
}

// Keeps the w that the perspective divide needs. The first index of m.m is the column, so m.m[3]
// holds the translation.
Vec4 Mul(const Mat4& m, const Vec4& v) {
    return {m.m[0][0] * v.x + m.m[1][0] * v.y + m.m[2][0] * v.z + m.m[3][0] * v.w,
            m.m[0][1] * v.x + m.m[1][1] * v.y + m.m[2][1] * v.z + m.m[3][1] * v.w,
            m.m[0][2] * v.x + m.m[1][2] * v.y + m.m[2][2] * v.z + m.m[3][2] * v.w,
            m.m[0][3] * v.x + m.m[1][3] * v.y + m.m[2][3] * v.z + m.m[3][3] * v.w};
}
}  // namespace

Camera* Camera::main() {
    if (Camera* c = Best(true)) return c;
    return Best(false);
}

Camera* Camera::current() { return Best(false); }

const std::vector<Camera*>& Camera::allCameras() { return Registry(); }

void Camera::OnEnable() {
    auto& r = Registry();
    // The search keeps a repeated enable from listing the camera twice.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Camera::OnDisable() { std::erase(Registry(), this); }

Camera::~Camera() { std::erase(Registry(), this); }

float Camera::aspect() const { return Screen::aspect(); }

Mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    const uint32_t version = t.worldVersion();
    // The flag is needed beside the version, since a first version of 0 would equal the initial
    // viewVersion_.
    if (!viewCached_ || version != viewVersion_) {
        view_ = Mat4::TRS(t.position(), t.rotation(), Vec3::One()).InverseAffine();
        viewVersion_ = version;
        viewCached_ = true;
    }
    return view_;
}

Mat4 Camera::projectionMatrix() const {
    const float key[4] = {fieldOfView, aspect(), nearClipPlane, farClipPlane};
    // The key holds the raw fields, before the limits below, and the aspect, so a resized screen
    // also rebuilds the matrix.
    if (!projectionCached_ || !std::equal(key, key + 4, projectionKey_)) {
        float nearZ = std::max(nearClipPlane, 1e-4f);
        float farZ = std::max(farClipPlane, nearZ + 1e-3f);
        projection_ = Mat4::Perspective(std::clamp(fieldOfView, 1.0f, 179.0f), key[1], nearZ, farZ);
        std::copy(key, key + 4, projectionKey_);
        projectionCached_ = true;
    }
    return projection_;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec3 view = worldToCameraMatrix().MultiplyPoint(world);
    Vec4 clip = Mul(projectionMatrix(), Vec4{view.x, view.y, view.z, 1.0f});
    // Keeps the divide finite for a point in the camera's own plane.
    float w = std::fabs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    float nx = clip.x / w, ny = clip.y / w;
    float sx = (nx * 0.5f + 0.5f) * static_cast<float>(Screen::width());
    // Screen y runs down while clip y runs up: ny = 1 lands on row 0, ny = -1 on the full height.
    float sy = (1.0f - (ny * 0.5f + 0.5f)) * static_cast<float>(Screen::height());
    return {sx, sy, view.z};
}

ScreenRay Camera::ScreenPointToRay(Vec2 screen) const {
    float nx = screen.x / static_cast<float>(Screen::width()) * 2.0f - 1.0f;
    float ny = 1.0f - screen.y / static_cast<float>(Screen::height()) * 2.0f;
    float tanHalf = std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad * 0.5f);
    Vec3 local{nx * tanHalf * aspect(), ny * tanHalf, 1.0f};
    const Transform& t = transform();
    Quat rot = t.rotation();
    ScreenRay ray;
    // local has z = 1, so scaling it by the near distance lands on the near plane; it must not be
    // normalized before this.
    ray.origin = t.position() + rot * (local * nearClipPlane);
    ray.direction = (rot * local).Normalized();
    return ray;
}

}  // namespace engine
