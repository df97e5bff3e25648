#include "enemies/MeleePacing.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavAgent.h"
#include "enemies/BaseBehaviour.h"
#include "enemies/FieldOfView.h"

namespace game {

using namespace engine;

namespace {
// Closer than this to its target the lunge stops: it steps in, it does not walk through.
constexpr float kLungeStop = 0.8f;

// Interned once: a name made from text looks itself up every time.
const Name kWindups[] = {"Windup1", "Windup2", "Windup3"};
const Name kStrikes[] = {"Attack1", "Attack2", "Attack3"};

bool Among(const Name& n, const Name (&names)[3]) {
    return !n.Empty() && std::find(std::begin(names), std::end(names), n) != std::end(names);
}

bool InSwingState(const Name& state) { return Among(state, kWindups) || Among(state, kStrikes); }

bool InStrike(const Name& state) { return Among(state, kStrikes); }
}  // namespace

struct MeleePacing::Turns : SceneSystem {
    explicit Turns(Scene&) {}
    std::vector<Ref<MeleePacing>> holders;
    float nextTurnAt = 0.0f;

    void Prune() {
        std::erase_if(holders, [](const Ref<MeleePacing>& p) {
            if (!p || !p->isActiveAndEnabled() || !p->hasTurn_) return true;
            const BaseBehaviour* b = p->brain_.Get();
            return !b || b->isDead;
        });
    }
};

MeleePacing::Turns& MeleePacing::SharedTurns() const { return gameObject().scene().GetSystem<Turns>(); }

int MeleePacing::TurnsTaken(Scene& scene) {
    Turns& t = scene.GetSystem<Turns>();
    t.Prune();
    return static_cast<int>(t.holders.size());
}

void MeleePacing::Awake() {
    brain_ = GetComponent<BaseBehaviour>();
    if (const BaseBehaviour* b = brain_.Get()) lastHealth_ = b->Health;
}

bool MeleePacing::TakeTurn() {
    if (hasTurn_) return true;
    const BaseBehaviour* b = brain_.Get();
    if (!b || b->isDead) return false;
    const float now = Time::time();
    if (now < readyAt_) return false;
    Turns& t = SharedTurns();
    t.Prune();
    if (now < t.nextTurnAt || static_cast<int>(t.holders.size()) >= MaxAttackers) return false;
    t.holders.emplace_back(this);
    hasTurn_ = true;
    swung_ = false;
    turnSince_ = now;
    return true;
}

void MeleePacing::OnSwing() { swung_ = true; }

bool MeleePacing::SwingPlaying() const {
    const BaseBehaviour* b = brain_.Get();
    const Animator* a = b ? b->Anim.Get() : nullptr;
    if (!a) return false;
    if (InSwingState(a->CurrentStateName(0))) return true;
    return a->IsInTransition(0) && InSwingState(a->NextStateName(0));
}

void MeleePacing::EndTurn() {
    if (!hasTurn_) return;
    const float now = Time::time();
    hasTurn_ = false;
    readyAt_ = now + Recovery;
    // Found, not made: a scene being torn down disables its enemies after its systems are gone.
    if (Turns* t = gameObject().scene().FindSystem<Turns>()) {
        if (swung_) t->nextTurnAt = std::max(t->nextTurnAt, now + TurnGap);
        t->Prune();
    }
    swung_ = false;
}

float MeleePacing::RecoveryLeft() const { return std::max(0.0f, readyAt_ - Time::time()); }

void MeleePacing::Hold(const Transform& target) {
    BaseBehaviour* b = brain_.Get();
    if (!b) return;
    Vec3 away = transform().position() - target.position();
    away.y = 0.0f;
    if (away.SqrMagnitude() < 1e-4f) away = -target.forward();
    const Vec3 spot = target.position() + away.Normalized() * HoldDistance;
    if (NavAgent* agent = b->Agent.Get()) {
        if (agent->isStopped) agent->isStopped = false;
        agent->speed = HoldSpeed;
        agent->SetDestination(spot);
    }
    b->LookAtCustom(target);
}

void MeleePacing::Update() {
    BaseBehaviour* b = brain_.Get();
    if (!b) return;
    const float now = Time::time();
    // A blow taken during the turn breaks the swing off: the wind-up is the moment to hit it.
    if (Interruptible && b->Health < lastHealth_ && hasTurn_) {
        b->StopAttack();
        EndTurn();
    }
    lastHealth_ = b->Health;
    if (b->isDead) {
        EndTurn();
        return;
    }
    if (hasTurn_ && !swung_ && now - turnSince_ > TurnTimeout) EndTurn();

    // The step in as the strike starts, so a blow begun at the edge of its reach still lands on a
    // hero who stands still, and one who steps back still gets away.
    const Animator* a = b->Anim.Get();
    const bool striking = a && InStrike(a->CurrentStateName(0));
    if (striking && !wasStriking_) lungeLeft_ = LungeTime;
    wasStriking_ = striking;
    if (lungeLeft_ > 0.0f && LungeTime > 0.0f) {
        const float dt = std::min(lungeLeft_, Time::deltaTime());
        lungeLeft_ -= dt;
        const Transform* target = b->View ? b->View->Target.Get() : nullptr;
        if (target) {
            Vec3 to = target->position() - transform().position();
            to.y = 0.0f;
            if (to.Magnitude() > kLungeStop) transform().SetPosition(transform().position() + transform().forward() * (Lunge / LungeTime * dt));
        }
    }
}

void MeleePacing::OnDisable() {
    if (hasTurn_) EndTurn();
}

}  // namespace game
