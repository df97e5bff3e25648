#include "enemies/BaseBehaviour.h"

#include <stdexcept>

#include "combat/HitReport.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/kits/Ragdoll.h"
#include "engine/kits/Tween.h"
#include "engine/navigation/NavAgent.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "enemies/AIHitBoxDamage.h"
#include "enemies/EnemyLinks.h"
#include "enemies/FieldOfView.h"
#include "enemies/MeleePacing.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(BaseBehaviour, Component, GS_MF(BaseBehaviour, Damage), GS_MF(BaseBehaviour, ApplyDamage),
                  GS_MF(BaseBehaviour, RecieveDamage), GS_M(BaseBehaviour, SpecialAttack),
                  GS_M(BaseBehaviour, AttackAgain), GS_M(BaseBehaviour, ResetAnimator),
                  GS_M(BaseBehaviour, GiveDamage), GS_M(BaseBehaviour, StartFireThrow),
                  GS_M(BaseBehaviour, StopFireThrow))

namespace {
const Name kAttackNumber("AttackNumber");
const Name kAttackEnter("AttackEnter");
const Name kAttackExit("AttackExit");
const Name kHitStateName("Hit");
constexpr float kHealthBarTween = 0.25f;
}  // namespace

const char* BaseBehaviour::AttackStateName(AnimationNameAttack a) {
    switch (a) {
        case AnimationNameAttack::Attack1: return "Attack1";
        case AnimationNameAttack::Attack2: return "Attack2";
        case AnimationNameAttack::Attack3: return "Attack3";
    }
    return "";
}

// --- Creation and activation ---

void BaseBehaviour::Awake() {
    Anim = GetComponent<Animator>();
    Agent = GetComponent<NavAgent>();
    if (Animator* a = Anim.Get()) a->speed = AnimationSpeed;
    WaitDelay = WaitSeconds(UpdateDelay);
    if (NavAgent* agent = Agent.Get()) agent->speed = Speed;
    View = GetComponent<FieldOfView>();
    if (FieldOfView* v = View.Get()) v->viewRadius = DetectionRange;
    if (Transform* pelvis = Pelvis.Get()) {
        Ragdoll::Gather(*pelvis, body, Col);
        Ragdoll::DisableConstantForce(*pelvis);
        RagdollActive(false);
    }
    timer = wanderTimer;
    pacing_ = GetComponent<MeleePacing>();
}

void BaseBehaviour::OnEnable() {
    isStarted = true;
    StartLoop();
    RetrieveAllCollider();
    DisableAllCollider();
    MaxHealth = Health;
    if (Image* fg = FG.Get()) fg->SetFillAmount(Health / Health);
}

void BaseBehaviour::StartLoop() {
    // A component disabled and enabled again (or a special attack ending early) would otherwise
    // leave the old loop ticking beside the new one.
    if (loop_.Valid()) StopSequence(loop_);
    loop_ = StartSequence(UpdateEnum());
}

// --- The state loop ---

Sequence BaseBehaviour::UpdateEnum() {
    for (;;) {
        if (!isStarted) co_return;
        const bool attacking = AttackState == State::Attack;
        // A missing reference ends this tick only, never the loop.
        Scene::Guard(this, "UpdateEnum", [this] { Tick(); });
        // A paced brawler swings once per turn and watches the swing play out tick by tick.
        if (attacking && !pacing_)
            co_await WaitSeconds(Random::Range(1.0f, AttackDelay));
        else
            co_await WaitDelay;
    }
}

void BaseBehaviour::Tick() {
    switch (AttackState) {
        case State::Idle: StopAttack(); Idle(); break;
        case State::Rampage: StopAttack(); Rampage(); break;
        case State::Patrol: StopAttack(); Patrol(); break;
        case State::Chase: StopAttack(); Chase(); break;
        case State::Attack:
            if (MeleePacing* p = pacing_.Get())
                PacedAttackTick(*p);
            else
                StartAttack();
            break;
        case State::Dead: StopAttack(); Dead(); break;
    }
}

void BaseBehaviour::UpdateState(State NextState) {
    // With no health left the enemy can only die: a delayed attack coming due before the Dead
    // tick must not call the death off, or it stands for good, ignoring all damage.
    if (!(Health > 0.0f) && NextState != State::Dead) return;
    if (!ChangeState(NextState)) AttackState = NextState;
}

bool BaseBehaviour::ChangeState(State NextState) {
    for (const UsingState& row : StateConditions)
        if (row.StateToWork == NextState && !row.value) {
            UpdateState(row.NextState);
            return true;
        }
    return false;
}

// --- Handlers ---

void BaseBehaviour::Play(const std::string& state) {
    if (Animator* a = Anim.Get()) a->Play(Name(state), 0);
}

float BaseBehaviour::DistanceTo(const Transform& t) const { return Distance(transform().position(), t.position()); }

void BaseBehaviour::Idle() {
    Play(IdleState);
    UpdateState(State::Rampage);
}

void BaseBehaviour::Rampage() {
    timer = wanderTimer;
    UpdateState(State::Patrol);
}

void BaseBehaviour::Patrol() {
    if (NavAgent* agent = Agent.Get()) {
        agent->SetEnabled(true);
        if (agent->isStopped) agent->isStopped = false;
    }
    Play(WalkState);
    // One frame's time per tick, whatever UpdateDelay is.
    timer += Time::deltaTime();
    if (timer >= wanderTimer) {
        if (NavAgent* agent = Agent.Get()) {
            agent->speed = Speed;
            // RandomNavSphere's point, with the agent doing its lookup on the mesh: when a crowd
            // that spawned together re-targets in one tick, the lookups wait their turn.
            agent->SetDestinationNear(RandomSpherePoint(transform().position(), wanderRadius), wanderRadius, -1);
        }
        timer = 0.0f;
    }
    if (View->Target) UpdateState(State::Chase);
}

void BaseBehaviour::Chase() {
    NavAgent* agent = Agent.Get();
    if (agent && agent->isStopped) agent->isStopped = false;
    Transform* target = View->Target.Get();
    if (!target) {
        timer = wanderTimer;
        UpdateState(State::Patrol);
        View->SetEnabled(true);
        return;
    }
    if (MeleePacing* p = pacing_.Get(); p && PacedChase(*p, *target)) return;
    Play(WalkState);
    if (agent) {
        agent->speed = Speed;
        agent->SetDestination(target->position());
    }
    if (DistanceTo(*target) < AttackRange) {
        UpdateState(State::Attack);
        View->SetEnabled(false);  // the search pauses and Target freezes during the attack
        return;
    }
    UpdateState(State::Chase);  // so that a redirection of Chase is honoured
}

void BaseBehaviour::StartAttack() {
    Animator* a = Anim.Get();
    if (a && !a->GetBool(kAttackEnter)) {
        a->SetBool(kAttackEnter, true);
        a->SetBool(kAttackExit, false);
    }
    Attack();
    Invoke("ResetAnimator", static_cast<float>(a ? a->PlayingClipCount(0) : 0));
}

void BaseBehaviour::Attack() {
    NavAgent* agent = Agent.Get();
    if (agent) agent->speed = 0.0f;
    AttackNumber = Random::Range(1, 3);
    if (Animator* a = Anim.Get()) a->SetInt(kAttackNumber, AttackNumber);
    if (agent && agent->enabled()) agent->isStopped = true;

    Transform* target = View->Target.Get();
    if (useSpecial && target && DistanceTo(*target) < kSpecialRange && !IsInvoking("SpecialAttack")) {
        Log::Info("Special attacking");
        Invoke("SpecialAttack", SpecialAttackDelay);
    }
    if (!target || !target->gameObject().activeInHierarchy()) {
        UpdateState(State::Chase);
        View->SetEnabled(true);
        return;
    }
    LookAtCustom(*target);
    if (DistanceTo(*target) > AttackRange) {
        UpdateState(State::Chase);
        View->SetEnabled(true);
        ResetAnimator();
    }
}

void BaseBehaviour::PacedAttackTick(MeleePacing& pacing) {
    if (!pacing.HasTurn() && !pacing.TakeTurn()) {
        // Its turn was broken off (a blow landed on it, the turn ran out): back to the ring.
        StopAttack();
        UpdateState(State::Chase);
        View->SetEnabled(true);
        return;
    }
    if (!pacing.Swung()) {
        pacing.OnSwing();
        StartAttack();
        return;
    }
    if (pacing.SwingPlaying()) return;
    // One swing a turn: then it steps back and recovers while another may come.
    pacing.EndTurn();
    StopAttack();
    ResetAnimator();
    UpdateState(State::Chase);
    View->SetEnabled(true);
}

bool BaseBehaviour::PacedChase(MeleePacing& pacing, Transform& target) {
    // A turn that had its swing ends on the way out of the attack.
    if (pacing.HasTurn() && pacing.Swung()) pacing.EndTurn();
    // Far off it simply closes in; near the hero it waits for its turn on the ring.
    if (DistanceTo(target) > pacing.HoldDistance + 1.0f || pacing.TakeTurn()) return false;
    Play(WalkState);
    pacing.Hold(target);
    UpdateState(State::Chase);
    return true;
}

void BaseBehaviour::StopAttack() {
    Animator* a = Anim.Get();
    if (a && !a->GetBool(kAttackExit)) {
        a->SetBool(kAttackExit, true);
        a->SetBool(kAttackEnter, false);
    }
}

void BaseBehaviour::ResetAnimator() {
    AttackNumber = 0;
    if (Animator* a = Anim.Get()) {
        a->SetInt(kAttackNumber, 0);
        a->SetBool(kAttackEnter, false);
    }
}

void BaseBehaviour::AttackAgain() { StartAttack(); }

void BaseBehaviour::SpecialAttack() {
    Transform* target = View ? View->Target.Get() : nullptr;
    if (isDead || !target) return;
    if (DistanceTo(*target) > kSpecialRange) {
        CancelInvoke("SpecialAttack");
        StartAttack();
        return;
    }
    StopAttack();
    isStarted = false;  // the loop ends at its next resumption; StopFireThrow starts a new one
    inSpecial_ = true;
    Play(SpecialState);
    Invoke("AttackAgain", kAttackAgainDelay);
}

void BaseBehaviour::StartFireThrow() {
    if (ParticleSystem* p = SpecialParticle.Get()) p->Play();
}

void BaseBehaviour::StopFireThrow() {
    if (ParticleSystem* p = SpecialParticle.Get()) p->Stop();
    inSpecial_ = false;
    isStarted = true;
    StartLoop();
}

void BaseBehaviour::GiveDamage() {
    HitReport::From(transform().position());
    EnemyLinks::HurtHero(static_cast<float>(kBlowDamage));
}

void BaseBehaviour::LookAtCustom(const Transform& Target) {
    Vec3 v = Target.position() - transform().position();
    v.y = 0.0f;
    if (v.SqrMagnitude() > 0.0f) transform().SetRotation(Quat::LookRotation(v));
}

Vec3 BaseBehaviour::RandomSpherePoint(const Vec3& origin, float dist) {
    return Random::InsideUnitSphere() * dist + origin;
}

Vec3 BaseBehaviour::RandomNavSphere(const Vec3& origin, float dist, int layermask) {
    Vec3 randDirection = RandomSpherePoint(origin, dist);
    NavMeshHit hit;
    NavMesh::SamplePosition(randDirection, hit, dist, layermask);
    return hit.position;
}

void BaseBehaviour::Wander() { throw std::logic_error("BaseBehaviour::Wander is not implemented"); }

// --- Hit boxes and ragdoll ---

void BaseBehaviour::RagdollActive(bool value) { Ragdoll::SetSimulated(body, Col, value); }

void BaseBehaviour::RetrieveAllCollider() {
    HitBoxDamageCache.clear();
    HitBox.clear();
    for (AIHitBoxDamage* h : GetComponentsInChildren<AIHitBoxDamage>()) {
        HitBoxDamageCache.emplace_back(h);
        HitBox.emplace_back(h->GetComponent<Collider>());
    }
}

void BaseBehaviour::DisableAllCollider() {
    for (const auto& c : HitBox)
        if (Collider* col = c.Get()) col->SetEnabled(false);
}

int BaseBehaviour::GiveIndex(const AnimatorStateInfo& Info) const {
    for (size_t k = 0; k < BaseAttackAnimationOverrideController.size(); ++k)
        if (Info.name == Name(AttackStateName(BaseAttackAnimationOverrideController[k].ClipName)))
            return static_cast<int>(k);
    return 0;
}

int BaseBehaviour::GiveIndex(ColliderType Type) const {
    for (size_t k = 0; k < HitBoxDamageCache.size(); ++k)
        if (const AIHitBoxDamage* h = HitBoxDamageCache[k].Get(); h && h->Type == Type) return static_cast<int>(k);
    return 0;
}

// --- Damage and death ---

void BaseBehaviour::RecieveDamage(float DamageAmount) {
    if (!(Health > 0.0f) || isDead) return;
    // The special plays whole: its clip's last event is what restarts the state loop, so a flinch
    // must not cut it short.
    if (Animator* a = Anim.Get(); a && !inSpecial_ && !a->GetCurrentAnimatorStateInfo(0).IsName(kHitStateName))
        Play(HitState);
    Health -= DamageAmount;
    if (Image* fg = FG.Get()) TweenSystem::TweenFill(*fg, Health / MaxHealth, kHealthBarTween);
    if (Health <= 0.0f) {
        UpdateState(State::Dead);  // the death itself runs at the next tick
        // No tick comes while the special holds the loop: end it, so the enemy dies now.
        if (inSpecial_) StopFireThrow();
    }
}

void BaseBehaviour::Dead() {
    if (isDead) return;
    if (!once) {
        EnemyLinks::HideMinimapItem(gameObject());
        EnemyLinks::CountKill();
        once = true;
        EnemyLinks::PayKillCoins(Boss ? kBossCoins : kEnemyCoins);
    }
    isDead = true;
    // A follow-up of a special would play an attack over the death.
    CancelInvoke("AttackAgain");

    if (ExplosinParticles) {
        SceneObject* fx = gameObject().scene().Instantiate(
            ExplosinParticles, transform().position() + Vec3::Up() * kExplosionHeight, transform().rotation());
        particle = fx;
        if (fx)
            if (auto* p = fx->GetComponentInChildren<ParticleSystem>()) p->Play();
    }
    Log::Info("Dead");
    EventDead.Invoke();

    Play(DeadState);
    if (FieldOfView* v = View.Get()) v->SetEnabled(false);
    if (auto* capsule = GetComponent<CapsuleCollider>()) capsule->SetEnabled(false);
    if (NavAgent* agent = Agent.Get()) agent->SetEnabled(false);
    if (Image* fg = FG.Get())
        if (Transform* bar = fg->transform().parent()) bar->gameObject().SetActive(false);

    StartSequence(DelayCall(DelayTime));
    SceneObject::Destroy(&gameObject(), kRemoveAfterDeath);
}

Sequence BaseBehaviour::DelayCall(float delay) {
    co_await WaitSeconds(delay);
    DelayedEventDead.Invoke();
    SetEnabled(false);
}

}  // namespace game
