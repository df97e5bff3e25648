/*
 * Drives one enemy from detection to death. The DetectTarget sequence looks around at intervals
 * and writes two results, `_targetLook.Target` and `_debug.Attack`; Update reads them every frame
 * and picks Roam, CloseIn or InRange. InRange aims and calls Attack, whose timer the other two
 * keep full. Damage lowers the health and calls Dead at zero, which takes effect once, stops
 * Update's work and starts the ending for the enemy's category.
 */
#include "enemies/AIBehaviour.h"

#include "combat/HitReport.h"
#include "game_flow/PlayControl.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/kits/Tween.h"
#include "engine/kits/WeaponPool.h"
#include "engine/navigation/NavAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "enemies/EnemyLinks.h"
#include "enemies/WaypointProgressTrackerAI.h"
#include "game_flow/SceneContract.h"

namespace game {

using namespace engine;

// Lists Damage as callable by name, the way SendDamageToTarget reaches its own target through
// SendMessage.
GS_DEFINE_METHODS(AIBehaviour, Component, GS_MF(AIBehaviour, Damage))

namespace {
const Name kFire("Fire");
const Name kAttackTrigger("Attack");
const Name kDamage("Damage");
constexpr Vec3 kWreckImpulse{3.0f, 3.0f, 3.0f};
constexpr float kWreckAngularDrag = 2.0f;

// The target's aim point: its first child, if any.
Transform* AimPoint(const Transform& target) { return target.GetChild(0); }
}  // namespace

// --- Start ---

void AIBehaviour::Start() {
    AttackSource = GetComponent<AudioSource>();
    // Must be set before the sequence starts, because the first thing DetectTarget does is wait on
    // it.
    Sec = WaitSeconds(kDetectInterval);
    StartSequence(DetectTarget());
    // The category decides which links are fetched: a Static enemy gets no tracker or Animator
    // here, and just Ground gets a NavAgent. Later code tests each link before use, so the missing
    // ones are simply skipped.
    switch (_catogary) {
        case Catogary::Fly:
            CanMove = true;
            _debug.Tracker = GetComponent<WaypointProgressTrackerAI>();
            _debug.Anim = GetComponent<Animator>();
            break;
        case Catogary::Static:
            CanMove = false;
            break;
        case Catogary::Ground:
            CanMove = true;
            _debug.Tracker = GetComponent<WaypointProgressTrackerAI>();
            _debug.Anim = GetComponent<Animator>();
            _debug.Agent = GetComponent<NavAgent>();
            PlayAnim(_anim.Idle);
            ConfigureNavMesh(_move.MoveSpeed);
            break;
    }
    _debug.GunsAnim = FindGun();
    // Beams are made once, as hidden children of their shoot points, and later just shown and
    // hidden by SetLasers. As children they follow the aim of their point.
    if (_shoot._behaviour == Shoot::ShootBehaviour::Laser) {
        _shoot.Lasers.clear();
        for (const auto& p : _shoot.ShootPoints) {
            Transform* point = p.Get();
            if (!point || !_shoot.Bullet) continue;
            SceneObject* beam =
                gameObject().scene().Instantiate(_shoot.Bullet, point->position(), point->rotation(), point);
            if (!beam) continue;
            beam->SetActive(false);
            _shoot.Lasers.emplace_back(&beam->transform());
        }
    }
    _health.CurrentHealth = _health.MaxHealth;
    if (Image* fg = _health.FG.Get()) fg->SetFillAmount(_health.CurrentHealth / _health.MaxHealth);
}

void AIBehaviour::ConfigureNavMesh(float Speed) {
    if (NavAgent* agent = _debug.Agent.Get()) agent->speed = Speed;
}

// Searches the whole scene, not this enemy's own children, so an attack sets off each tagged gun.
// Start calls it once: guns added to the scene later are not in the list.
std::vector<Ref<Animator>> AIBehaviour::FindGun() const {
    std::vector<Ref<Animator>> guns;
    for (SceneObject* g : gameObject().scene().FindObjectsWithTag(contract::kGunsTag)) guns.emplace_back(g->GetComponent<Animator>());
    return guns;
}

// --- Detection ---

Transform* AIBehaviour::FindClosetTarget(const std::vector<Collider*>& Targets) {
    // No distance test: the last "Player" listed wins.
    Transform* found = nullptr;
    // The tag is checked as well as the layer mask, so a collider on a target layer without the
    // "Player" tag does not become the Target.
    for (Collider* c : Targets)
        if (c->gameObject().CompareTag(contract::kPlayerTag)) found = &c->transform();
    return found;
}

// Two radii give two answers. With a DetectRange of 30 and a ShootRange of 15, a hero 20 away sets
// Target but not Attack, so Update closes in; at 10 both are set and it attacks. Between looks the
// results stay as they were, so a reaction can lag by up to one interval.
Sequence AIBehaviour::DetectTarget() {
    co_await Sec;
    for (;;) {
        // Before the player has control it keeps to its route: there is no one to shoot at.
        if (PlayControl::Held(gameObject().scene())) {
            // Both results are cleared together, which sends Update to Roam.
            _targetLook.Target = nullptr;
            _debug.Attack = false;
            co_await Sec;
            continue;
        }
        const Vec3 origin = transform().position();
        Physics::OverlapSphere(origin, _shoot.DetectRange, hits_, _shoot.TargetMask);
        _targetLook.Target = hits_.empty() ? nullptr : FindClosetTarget(hits_);
        _debug.Attack = Physics::CheckSphere(origin, _shoot.ShootRange, _shoot.TargetMask);
        co_await Sec;
    }
}

// --- Each frame ---

void AIBehaviour::Update() {
    // After death nothing here steers the object any more, which leaves a falling wreck to the
    // physics.
    if (!_health.isAlive) return;
    Transform* target = _targetLook.Target.Get();
    if (!target && !_debug.Attack)
        Roam();
    else if (target && !_debug.Attack)
        CloseIn(*target);
    else if (target && _debug.Attack)
        InRange(*target);
    // Attack without a Target (a foe in range that is not tagged "Player"): nothing this frame.
}

// Moves along the route given by the tracker's target, which is looked up anew every frame.
// Without a tracker a flyer holds its place, and a walker keeps the destination it had.
void AIBehaviour::Roam() {
    Transform* routeTarget = nullptr;
    if (WaypointProgressTrackerAI* tracker = _debug.Tracker.Get()) routeTarget = tracker->target.Get();
    switch (_catogary) {
        case Catogary::Fly:
            if (routeTarget) {
                // Covers a fraction of the remaining distance, not a fixed step: a MoveSpeed of
                // 0.5 and a frame of 0.02 seconds give 1 percent. The flyer is therefore faster
                // the farther it is from its route target.
                transform().SetPosition(
                    Lerp(transform().position(), routeTarget->position(), _move.MoveSpeed * Time::deltaTime()));
                LookAtCustomY(_targetLook.LookSpeed, *routeTarget, transform());
            }
            break;
        case Catogary::Ground:
            if (NavAgent* agent = _debug.Agent.Get()) {
                // Undoes the stop set by InRange; without it a walker that had once attacked would
                // stay put.
                agent->isStopped = false;
                agent->speed = _move.MoveSpeed;
                if (routeTarget) agent->SetDestination(routeTarget->position());
            }
            PlayAnim(_anim.Walk);
            break;
        case Catogary::Static:
            break;
    }
    // So the first shot of the next attack is immediate.
    _debug.currentTime = _shoot.FireRate;
    // Hides a beam still showing from an attack that the target's escape cut short.
    SetLasers(false);
}

// Just Ground enemies travel here, at RunSpeed and with the destination renewed every frame as the
// target moves. Flyers turn towards the target but hold their position, and Static ones wait for
// it to come into range.
void AIBehaviour::CloseIn(Transform& target) {
    switch (_catogary) {
        case Catogary::Fly:
            transform().LookAt(target);
            break;
        case Catogary::Ground:
            if (NavAgent* agent = _debug.Agent.Get()) {
                agent->isStopped = false;
                agent->speed = _move.RunSpeed;
                agent->SetDestination(target.position());
            }
            PlayAnim(_anim.Chase);
            break;
        case Catogary::Static:
            break;
    }
    // Keeps the attack timer full during the approach, so the first frame in range fires at once.
    _debug.currentTime = _shoot.FireRate;
    SetLasers(false);
}

// Flyers, Static enemies and ground lasers point LookObject straight at the target's aim point,
// pitch included. Ground Bullet and Melee enemies use the y-only turn towards the target itself,
// so LookObject stays level.
void AIBehaviour::InRange(Transform& target) {
    Transform* look = _targetLook.LookObject.Get();
    Transform* aim = AimPoint(target);
    switch (_catogary) {
        case Catogary::Fly:
        case Catogary::Static:
            if (look && aim) look->LookAt(*aim);
            break;
        case Catogary::Ground:
            switch (_shoot._behaviour) {
                case Shoot::ShootBehaviour::Laser:
                    if (look && aim) look->LookAt(*aim);
                    break;
                case Shoot::ShootBehaviour::Bullet:
                case Shoot::ShootBehaviour::Melee:
                    if (look) LookAtCustomY(_targetLook.LookSpeed, target, *look);
                    break;
                case Shoot::ShootBehaviour::Drone_Kamikaze:
                    break;
            }
            // A walker attacks standing; Roam and CloseIn set it going again.
            if (NavAgent* agent = _debug.Agent.Get()) agent->isStopped = true;
            break;
    }
    Attack();
}

// `keep` is 0, 1 or 2 for x, y or z. Zeroing the other two components and normalising leaves the
// part of the rotation about that one axis. For `keep` 1, (0.1, 0.6, 0.2, w 0.7) becomes (0, 0.6,
// 0, w 0.7) and then about (0, 0.65, 0, w 0.76), a pure yaw of some 81 degrees.
void AIBehaviour::LookAtCustom(float Smoothvalue, const Transform& target, Transform& Self, int keep) const {
    Quat look = Quat::LookRotation(target.position() - Self.position());
    // Keep one axis component and w; the others are zeroed.
    if (keep != 0) look.x = 0.0f;
    if (keep != 1) look.y = 0.0f;
    if (keep != 2) look.z = 0.0f;
    look = look.Normalized();
    Self.SetRotation(Slerp(transform().rotation(), look, Time::deltaTime() * Smoothvalue));
}

void AIBehaviour::LookAtCustomY(float Smoothvalue, const Transform& target, Transform& Self) const {
    LookAtCustom(Smoothvalue, target, Self, 1);
}
void AIBehaviour::LookAtCustomX(float Smoothvalue, const Transform& target, Transform& Self) const {
    LookAtCustom(Smoothvalue, target, Self, 0);
}
void AIBehaviour::LookAtCustomZ(float Smoothvalue, const Transform& target, Transform& Self) const {
    LookAtCustom(Smoothvalue, target, Self, 2);
}

// --- Attacks ---

void AIBehaviour::Trigger(const char* trigger) {
    if (Animator* a = _debug.Anim.Get()) a->SetTrigger(Name(trigger));
}

void AIBehaviour::PlayAnim(const std::string& state) {
    if (Animator* a = _debug.Anim.Get()) a->Play(Name(state), 0);
}

void AIBehaviour::SetLasers(bool on) {
    for (const auto& l : _shoot.Lasers)
        if (Transform* laser = l.Get()) laser->gameObject().SetActive(on);
}

// The attacker's position goes to HitReport before the message is sent, so it is already recorded
// when the target's Damage runs. With no Target, nothing is reported or sent.
void AIBehaviour::SendDamageToTarget() {
    if (Transform* t = _targetLook.Target.Get()) {
        HitReport::From(transform().position());
        Component::SendMessage(t->gameObject(), kDamage, _health.Damage);
    }
}

// FireRate is the number of seconds between attacks, so a larger value means slower fire. With
// 0.5, Roam or CloseIn leaves the timer at 0.5, the first frame in range fires and resets it to 0,
// and the next attack comes about half a second later.
void AIBehaviour::Attack() {
    const float dt = Time::deltaTime();
    _debug.currentTime += dt;
    if (_debug.currentTime >= _shoot.FireRate) {
        _debug.currentTime = 0.0f;
        if (AudioSource* s = AttackSource.Get()) s->Play();
        // Runs for each shoot behaviour, Melee included, ahead of the enemy's own attack.
        for (const auto& g : _debug.GunsAnim)
            if (Animator* gun = g.Get()) gun->SetTrigger(kFire);
        switch (_shoot._behaviour) {
            case Shoot::ShootBehaviour::Laser:
                Trigger("Attack");
                SetLasers(true);
                // Stays false when no beam was made, and then the timed laser damage below does
                // not run.
                isShootingLaser = !_shoot.Lasers.empty();
                break;
            case Shoot::ShootBehaviour::Bullet:
                Trigger("Attack");
                DoShoot();
                break;
            case Shoot::ShootBehaviour::Melee:
                Trigger("Attack");
                SendDamageToTarget();
                break;
            case Shoot::ShootBehaviour::Drone_Kamikaze:
                Trigger("Attack");
                if (Transform* t = _targetLook.Target.Get())
                    transform().SetPosition(Lerp(transform().position(), t->position(), _move.RunSpeed * dt));
                break;
        }
    }
    // While the beam is on, each frame adds to laserCount and sends the damage once; the frame
    // that reaches LaserTime hides the beam and sends none. With a LaserTime of 0.25 and frames of
    // 0.1 seconds, the first two frames hurt and the third ends it.
    if (isShootingLaser) {
        laserCount += dt;
        if (laserCount >= _shoot.LaserTime) {
            laserCount = 0.0f;
            SetLasers(false);
            isShootingLaser = false;
        } else {
            SendDamageToTarget();
        }
    }
}

// Fires one pooled shot from each spawn point, and just for the Custom shoot type; other types
// leave at once.
void AIBehaviour::DoShoot() {
    if (_shoot._shootType != Shoot::ShootType::Custom) return;
    Transform* target = _targetLook.Target.Get();
    for (const auto& s : _shoot.SpawnPoint) {
        Transform* point = s.Get();
        if (!point) continue;
        // Aiming has to come before Spawn: the shot takes the point's rotation and is then pushed
        // along its own forward. With no aim point, the spawn point keeps the direction it has.
        if (Transform* aim = target ? AimPoint(*target) : nullptr) point->LookAt(*aim);
        WeaponPool* pool = WeaponPool::Active();
        if (!pool) continue;  // no kit pool: the attack fires nothing
        SceneObject* shot = pool->Spawn(_shoot._Bullet, point->position(), point->rotation());
        if (!shot) continue;
        Bullets = shot;
        if (auto* body = shot->GetComponent<RigidBody>()) body->AddForce(shot->transform().forward() * _shoot._ShootForce);
    }
}

// --- Damage and death ---

void AIBehaviour::OnTriggerEnter(Collider& other) {
    // Only a live drone dives: a falling wreck touching the hero does nothing.
    if (!_health.isAlive || !MaskHasLayer(_shoot.TargetMask, other.gameObject().layer()) ||
        _shoot._behaviour != Shoot::ShootBehaviour::Drone_Kamikaze || !_targetLook.Target)
        return;
    // The damage goes to the current Target, not to the collider that was touched. The drone then
    // dies by the same path as one shot down, so the coins and the kill count are granted here
    // too.
    SendDamageToTarget();
    Dead();
}

// Health may drop below zero here: 30 left and a hit of 40 gives -10, which Dead sets back to 0.
// Further hits on a dead enemy still reach Dead, which returns at once.
void AIBehaviour::Damage(float DamageAmount) {
    _health.CurrentHealth -= DamageAmount;
    if (Image* fg = _health.FG.Get())
        TweenSystem::TweenFill(*fg, _health.CurrentHealth / _health.MaxHealth, kHealthBarTween);
    if (_health.CurrentHealth <= 0.0f) Dead();
}

// Clearing `isAlive` behind this guard makes the rest run once, so several hits in one frame pay
// the coins and count the kill a single time.
void AIBehaviour::Dead() {
    if (!_health.isAlive) return;
    _health.CurrentHealth = 0.0f;
    if (Image* fg = _health.FG.Get()) fg->SetFillAmount(0.0f);
    _health.isAlive = false;

    EnemyLinks::HideMinimapItem(gameObject());
    // Searches child by child and hides just the first canvas found; a canvas under a later child
    // stays visible.
    for (Transform* child : transform().children())
        if (auto* canvas = child->gameObject().GetComponentInChildren<Canvas>()) {
            canvas->gameObject().SetActive(false);
            break;
        }
    EnemyLinks::PayKillCoins(kKillCoins);
    EnemyLinks::CountKill();

    // Created without a parent, so the blast plays on when the enemy is deactivated.
    if (_health.DeadBlast)
        gameObject().scene().Instantiate(_health.DeadBlast, transform().position() + Vec3::Up() * kBlastHeight,
                                         transform().rotation());
    switch (_catogary) {
        case Catogary::Fly: {
            // The drone's own body, if it flew with one (a kinematic one carries a kamikaze's
            // trigger), becomes the wreck's: a second body on the object would have no shape and
            // fall through the street.
            RigidBody* body = GetComponent<RigidBody>();
            if (!body) body = &gameObject().AddComponent<RigidBody>();
            // Forces do not move a kinematic body, so this must come before the impulses below.
            body->isKinematic = false;
            body->useGravity = true;
            // A round hull would roll down the street for good: the tumble dies away instead.
            body->angularDrag = kWreckAngularDrag;
            // A drone of trigger volumes only needs a solid hull to land on, as a turret's head does.
            if (!HasSolidCollider()) gameObject().AddComponent<SphereCollider>();
            // Relative to the drone's own axes, so the direction of the throw depends on how it
            // was facing when it died.
            body->AddRelativeForce(kWreckImpulse, ForceMode::Impulse);
            body->AddRelativeTorque(kWreckImpulse, ForceMode::Impulse);
            // Cleared away once it has lain a while, so the endless waves of free roam do not
            // pile up wrecks in the simulation.
            StartSequence(RemoveWreck());
            break;
        }
        case Catogary::Static: {
            // Just the Turret part is thrown off, with a body and a box of its own; the rest stays
            // in place until the delay ends. Without a Turret link the enemy simply disappears
            // after the delay.
            if (SceneObject* turret = Turret.Get()) {
                auto& body = turret->AddComponent<RigidBody>();
                turret->AddComponent<BoxCollider>();
                body.AddRelativeForce(kWreckImpulse, ForceMode::Impulse);
                body.AddRelativeTorque(kWreckImpulse, ForceMode::Impulse);
            }
            // Update does nothing after death, so a beam left on here would stay lit until the
            // object is deactivated.
            SetLasers(false);
            StartSequence(DeactiveDelay());
            break;
        }
        case Catogary::Ground:
            // The object stays active for the length of the delay, which gives the death animation
            // time to show.
            PlayAnim(_anim.Dead);
            SetLasers(false);
            StartSequence(DeactiveDelay());
            break;
    }
}

// Looks at children too, and skips triggers and disabled colliders, since neither would hold the
// wreck up on the street.
bool AIBehaviour::HasSolidCollider() const {
    for (Collider* c : GetComponentsInChildren<Collider>())
        if (!c->isTrigger && c->enabled()) return true;
    return false;
}

Sequence AIBehaviour::RemoveWreck() {
    co_await WaitSeconds(kFlyWreckTime);
    // Deactivates rather than destroys, so the object and its components still exist for whoever
    // refers to them.
    gameObject().SetActive(false);
}

// The same ending as RemoveWreck, with its own delay, for Static and Ground enemies.
Sequence AIBehaviour::DeactiveDelay() {
    co_await WaitSeconds(kDeactivateDelay);
    gameObject().SetActive(false);
}

}  // namespace game
