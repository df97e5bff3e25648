// aimNshoot: the hero's gun. A "Zoom" press toggles aiming: the view moves from the follow camera
// to a camera mount on the hero, the gun, crosshair and aiming HUD show, vertical swipes tilt the
// spine and the mount, horizontal swipes turn the hero, and each "Fire" press shoots one bullet
// from the pool "VBullet" along the aim ray while the magazine lasts. The magazine is kept in the
// stored setting "Bullets" between scenes unless InfiniteBullets is set.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Scene.h"

namespace engine {
class Animator;
class FollowCamera;
class Image;
class ParticleSystem;
}  // namespace engine

namespace game {

class aimNshoot : public engine::Component {
public:
    struct AimInfo {
        engine::Ref<engine::Transform> CameraPosition;  // camera mount while aiming; tilts with the look
        engine::Ref<engine::SceneObject> Gun;           // shown only while aiming
    };

    struct ShootInfo {
        engine::Ref<engine::SceneObject> FPS;             // objects shown only while aiming
        engine::Ref<engine::Transform> RaycastPoint;      // origin and direction (forward) of the aim ray
        float RaycastDistance = 100.0f;                   // reach of the aim ray
        engine::LayerMask Mask = 0;                       // what the ray hits; each bullet's target layers
        engine::Ref<engine::Transform> Crosshair;         // the crosshair's UI element
        bool InfiniteBullets = false;                     // never empties; refilled to 100
        int32_t CurrentBullets = kFullMagazine;           // bullets left
        engine::Ref<engine::ParticleSystem> MuzzleFlash;  // played on each shot
        engine::PrefabRef Bullet;                         // spawned from the pool
        float BulletShootForce = 1000.0f;                 // along the new bullet's own forward
        engine::Ref<engine::Transform> SpawnPosition;     // muzzle; looks at the aim point
        float DamageAmount = 0.0f;                        // given to each bullet
    };

    struct SidewayLook {
        enum class RotationAxis : int32_t { X = 0, Y = 1, Z = 2 };
        RotationAxis _axis = RotationAxis::Y;  // axis of the hero's local rotation
        float rotationSpeed = 1.0f;            // degrees per unit of smoothed swipe
        float LerpSpeed = 0.5f;                // smoothing rate
        float Inputsensitivity = 10.0f;        // swipe scale when not aiming
        float InputsensitivityZoom = 20.0f;    // swipe scale while aiming
    };
    using RotationAxis = SidewayLook::RotationAxis;

    struct UpDownLook {
        RotationAxis _axisSpine = RotationAxis::Y;      // spine tilt axis
        engine::Ref<engine::Transform> MiddleSpine;      // the spine bone that tilts
        engine::Vec3 AimVector{0.0f, -8.0f, 17.0f};      // spine base rotation while aiming, Euler degrees
        float rotationSpeed = 0.5f;                      // degrees of tilt per unit of smoothed swipe
        float LerpSpeed = 0.5f;                          // smoothing rate
        RotationAxis _axisCam = RotationAxis::Y;         // camera mount tilt axis
        engine::Vec3 CameraOffset{0.0f, -25.0f, 0.0f};   // camera mount base rotation, Euler degrees
        engine::Vec2 ClampY{0.0f, 30.0f};                // bounds of the accumulated tilt
        bool useInverseCamRotation = true;               // tilt the mount the opposite way
    };

    struct TPSCamera {
        engine::Ref<engine::Transform> TPSCameraPosition;  // the follow camera's target
    };

    // Written by aimNshootInput each frame.
    struct InputValue {
        bool Aim = false;             // aim pressed this frame
        bool Fire = false;            // fire pressed this frame
        float TouchPadMouseX = 0.0f;  // swipe axes
        float TouchPadMouseY = 0.0f;
        void AssignValue(bool aim, bool fire, float touchPadMouseX, float touchPadMouseY);
    };

    static constexpr int32_t kFullMagazine = 100;
    static constexpr const char* kBulletsKey = "Bullets";

    // The first live aiming component; a second live one does not replace it.
    static inline engine::Ref<aimNshoot> Instance;
    engine::Ref<engine::SceneObject> _TPS;  // objects shown only while not aiming
    bool UseSwipe = false;                  // horizontal swipes turn the hero also when not aiming
    AimInfo _aim;
    ShootInfo _shoot;
    SidewayLook _sidewayLook;
    UpDownLook _updownLook;
    TPSCamera _tpsCamera;
    InputValue _inputs;
    engine::Ref<engine::Animator> _anim;     // found at start
    bool isAiming = false;
    bool isShooting = false;                 // fire pressed this frame
    engine::Ref<engine::FollowCamera> _cam;  // found on PlayerCamera at start
    engine::Ref<engine::Image> Crosshair;    // found on _shoot.Crosshair at start
    engine::Vec3 SidewayRotationAngle{};     // last horizontal-look rotation
    engine::Ref<engine::SceneObject> PlayerCamera;  // carries the follow camera
    float Y = 0.0f;                          // accumulated vertical tilt, within ClampY
    float mouseY = 0.0f;                     // smoothed swipes
    float mouseX = 0.0f;

    // True while the hero aims; false without an aiming component.
    static bool Aiming();
    static void SetAiming(bool on);
    // The magazine of Instance; 0 without one.
    static int32_t CurrentBullets();
    static void SetCurrentBullets(int32_t bullets);

    // The unit vector an axis stands for: right, up or forward.
    static engine::Vec3 Axis(RotationAxis axis);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void ShootingStep();
    void Shoot();
    void View();
    void Look();
};

}  // namespace game
