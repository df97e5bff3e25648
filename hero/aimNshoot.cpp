/*
 * Runs the aiming mode: a toggle, the shot, the switch of view and the look rotation. Inputs are
 * written from outside through the input value and consumed in the frame update, which flips the
 * mode, aims the muzzle and fires. The late update then mounts or frees the camera and turns the
 * spine, mount and body. Other code reaches the aiming flag and the bullet count through a shared
 * instance, and the static accessors fall back to a default or do nothing when none is set.
 */
#include "hero/aimNshoot.h"

#include "combat/Bullet.h"
#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/kits/FollowCamera.h"
#include "engine/kits/ObjectPool.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Image.h"
#include "game_flow/SceneContract.h"

namespace game {

using namespace engine;

namespace {
const Name kAimBool("Aim");
const Name kAimingBool("Aiming");
const Name kShootBool("Shoot");

void Show(const Ref<SceneObject>& obj, bool on) {
    if (SceneObject* o = obj.Get()) o->SetActive(on);
}
}  // namespace

// Aim is a press that flips the mode, not a held state, so pass true for one update only. The
// touch pad values are not cleared after use and keep turning the view until they are overwritten.
void aimNshoot::InputValue::AssignValue(bool aim, bool fire, float touchPadMouseX, float touchPadMouseY) {
    Aim = aim;
    Fire = fire;
    TouchPadMouseX = touchPadMouseX;
    TouchPadMouseY = touchPadMouseY;
}

bool aimNshoot::Aiming() {
    aimNshoot* a = Instance.Get();
    return a && a->isAiming;
}

void aimNshoot::SetAiming(bool on) {
    if (aimNshoot* a = Instance.Get()) a->isAiming = on;
}

int32_t aimNshoot::CurrentBullets() {
    aimNshoot* a = Instance.Get();
    return a ? a->_shoot.CurrentBullets : 0;
}

// Changes only the count in memory. The stored count follows at the next counted shot, and
// OnEnable loads the stored one.
void aimNshoot::SetCurrentBullets(int32_t bullets) {
    if (aimNshoot* a = Instance.Get()) a->_shoot.CurrentBullets = bullets;
}

// Gives a unit vector to multiply by an angle in degrees: Y times 30 becomes the Euler angles (0,
// 30, 0). An unlisted value gives zero, hence no rotation.
Vec3 aimNshoot::Axis(RotationAxis axis) {
    switch (axis) {
        case RotationAxis::X: return Vec3::Right();
        case RotationAxis::Y: return Vec3::Up();
        case RotationAxis::Z: return Vec3::Forward();
    }
    return Vec3::Zero();
}

void aimNshoot::Awake() {
    if (!Instance) Instance = this;
}

void aimNshoot::OnEnable() {
    if (Transform* target = _tpsCamera.TPSCameraPosition.Get()) FollowCamera::Focus(*target);
    _shoot.CurrentBullets = _shoot.InfiniteBullets ? kFullMagazine : Settings::GetInt(kBulletsKey, 0);
}

void aimNshoot::Start() {
    _anim = GetComponent<Animator>();
    if (SceneObject* cam = PlayerCamera.Get()) _cam = cam->GetComponent<FollowCamera>();
    if (Transform* crosshair = _shoot.Crosshair.Get()) Crosshair = crosshair->GetComponent<Image>();
}

void aimNshoot::Update() {
    if (_inputs.Aim) isAiming = !isAiming;
    isShooting = _inputs.Fire;
    // Presses are used once, even if nobody writes the inputs again.
    _inputs.Aim = false;
    _inputs.Fire = false;
    if (Animator* anim = _anim.Get()) {
        anim->SetBool(kAimBool, isAiming);
        anim->SetBool(kAimingBool, isAiming);
    }
    ShootingStep();
}

// Runs after the inputs are consumed, so one Fire press gives at most one shot, and only while
// aiming. With no bullets left the crosshair and the Shoot flag are still updated, but the ray and
// the shot are skipped.
void aimNshoot::ShootingStep() {
    Transform* crosshair = _shoot.Crosshair.Get();
    if (!isAiming) {
        if (crosshair) crosshair->gameObject().SetActive(false);
        return;
    }
    if (crosshair) crosshair->gameObject().SetActive(true);
    if (Animator* anim = _anim.Get()) anim->SetBool(kShootBool, isShooting);
    if (_shoot.CurrentBullets <= 0) return;

    Transform& ray = *_shoot.RaycastPoint;
    const Vec3 origin = ray.position();
    const Vec3 forward = ray.forward();
    RaycastHit hit;
    // Bullets pass through trigger volumes, so the aim ray does too.
    const bool onTarget = Physics::Raycast(origin, forward, hit, _shoot.RaycastDistance, _shoot.Mask,
                                           QueryTriggerInteraction::Ignore);
    // With nothing hit, the aim point lies at full range, for example 100 units ahead for a
    // RaycastDistance of 100. The muzzle sits apart from the ray's origin, so it is turned toward
    // this point to make bullets meet the crosshair, and this has to happen before Shoot copies
    // its rotation.
    const Vec3 aimPoint = onTarget ? hit.point : origin + forward * _shoot.RaycastDistance;
    if (Image* image = Crosshair.Get()) image->color = onTarget ? Color::Red() : Color::White();
    if (Transform* muzzle = _shoot.SpawnPosition.Get()) muzzle->LookAt(aimPoint);
    if (isShooting) Shoot();
}

void aimNshoot::Shoot() {
    if (ParticleSystem* flash = _shoot.MuzzleFlash.Get()) flash->Play();
    const Transform& muzzle = *_shoot.SpawnPosition;
    SceneObject* spawned = PoolManager::Get(contract::kBulletPool).Spawn(_shoot.Bullet, muzzle.position(), muzzle.rotation());
    if (spawned) {
        if (Bullet* bullet = spawned->GetComponent<Bullet>()) {
            // Set on every spawn because pooled objects are reused and may carry values from an
            // earlier shot.
            bullet->TargetLayer = _shoot.Mask;
            bullet->DamageAmount = _shoot.DamageAmount;
        }
        if (RigidBody* rb = spawned->GetComponent<RigidBody>())
            rb->AddRelativeForce({0.0f, 0.0f, _shoot.BulletShootForce});
    }
    isShooting = false;
    // Saved after each shot, so the count survives a restart. The check in ShootingStep lets no
    // shot start at 0, so the last bullet takes the count from 1 to 0 and no further.
    if (!_shoot.InfiniteBullets) {
        _shoot.CurrentBullets -= 1;
        Settings::SetInt(kBulletsKey, _shoot.CurrentBullets);
    }
}

void aimNshoot::LateUpdate() {
    View();
    Look();
}

void aimNshoot::View() {
    Show(_shoot.FPS, isAiming);
    Show(_TPS, !isAiming);
    Transform* mount = _aim.CameraPosition.Get();
    if (FollowCamera* cam = _cam.Get()) {
        Transform& camera = cam->CameraTransform();
        if (isAiming) {
            // The follow camera is switched off while aiming so that the mount alone places the
            // view. The zeroed local pose makes the camera take on the mount's rotation, which
            // Look sets afterwards.
            cam->SetEnabled(false);
            if (mount) {
                if (camera.parent() != mount) camera.SetParent(mount, false);
                camera.SetLocalPosition(Vec3::Zero());
                camera.SetLocalRotation(Quat::Identity());
            }
        } else {
            // Only a camera this component put on the mount is taken off it.
            if (mount && camera.parent() == mount) camera.SetParent(nullptr);
            cam->SetEnabled(true);
        }
    }
    Show(_aim.Gun, isAiming);
}

void aimNshoot::Look() {
    const float dt = Time::deltaTime();
    if (isAiming) {
        UpDownLook& v = _updownLook;
        // Eases toward the touch value instead of jumping: with dt 0.02 and LerpSpeed 10 the
        // factor is 0.2, so an input of 1 gives 0.2, then 0.36. Y accumulates these steps within
        // ClampY and keeps its value between aims.
        mouseY = math::Lerp(mouseY, _inputs.TouchPadMouseY, dt * v.LerpSpeed);
        Y = math::Clamp(Y + mouseY * v.rotationSpeed, v.ClampY.x, v.ClampY.y);
        if (Transform* spine = v.MiddleSpine.Get()) spine->SetLocalRotation(Quat::Euler(v.AimVector - Axis(v._axisSpine) * Y));
        if (Transform* mount = _aim.CameraPosition.Get()) {
            // The spine subtracts Y while the mount adds it, unless the inverse flag is set. For Y
            // = 20 the spine turns by -20 from AimVector and the mount by +20 from CameraOffset,
            // or by -20 with the flag.
            const float s = v.useInverseCamRotation ? -1.0f : 1.0f;
            mount->SetLocalRotation(Quat::Euler(v.CameraOffset + Axis(v._axisCam) * (s * Y)));
        }
    }
    if (UseSwipe || isAiming) {
        SidewayLook& h = _sidewayLook;
        const float sensitivity = isAiming ? h.InputsensitivityZoom : h.Inputsensitivity;
        // The target is scaled by the frame time: input 10, dt 0.02 and sensitivity 50 give 10,
        // and a LerpSpeed of 10 moves mouseX from 0 to 2 in the first frame. After the touch ends
        // mouseX decays toward 0, so the body's turn eases out.
        mouseX = math::Lerp(mouseX, _inputs.TouchPadMouseX * dt * sensitivity, dt * h.LerpSpeed);
        SidewayRotationAngle = transform().localEulerAngles() + Axis(h._axis) * (mouseX * h.rotationSpeed);
        transform().SetLocalRotation(Quat::Euler(SidewayRotationAngle));
    }
}

}  // namespace game
