// The melee state machine: the timed loop, the handlers' transitions, the special attack, hit
// boxes, damage, death and the ragdoll.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <vector>

#include "content/EnemyTemplates.h"
#include "enemies/AIHitBoxDamage.h"
#include "enemies/BaseBehaviour.h"
#include "enemies/FieldOfView.h"
#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game_flow/Tov_SaveLoad.h"
#include "tests/enemies/EnemyFixture.h"

using namespace engine;
using game::BaseBehaviour;
using game::ColliderType;
using game::State;

namespace {

// The brain with its handler calls recorded (state, game time).
class ProbeBrute : public BaseBehaviour {
public:
    struct Call {
        State state;
        float time;
    };
    std::vector<Call> calls;
    std::vector<Vec3> destinations;  // agent destination after each Patrol tick

    // The comma operator puts the note before the base handler runs, so the log shows the handler
    // that was entered even if the base call then changes the state. The other overrides keep the
    // same order.
    void Idle() override { Note(State::Idle), BaseBehaviour::Idle(); }
    void Rampage() override { Note(State::Rampage), BaseBehaviour::Rampage(); }
    void Patrol() override {
        Note(State::Patrol);
        BaseBehaviour::Patrol();
        // Read after the base call, so the entry holds the destination this tick left behind,
        // whether new or kept. One entry goes in per Patrol call.
        destinations.push_back(Agent->destination());
    }
    void Chase() override { Note(State::Chase), BaseBehaviour::Chase(); }
    void Attack() override { Note(State::Attack), BaseBehaviour::Attack(); }
    void Dead() override { Note(State::Dead), BaseBehaviour::Dead(); }

    // Ends the state loop at its next resumption, so a test can call handlers alone.
    void Halt() { isStarted = false; }
    // Reads the same flag that Halt clears, so after a Halt a true value means that something has
    // started the loop again.
    bool running() const { return isStarted; }
    // Counts over the whole life of this brute, since nothing clears the log. A test that wants
    // only new calls takes a count first and compares against it.
    int Count(State s) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [s](const Call& c) { return c.state == s; }));
    }
    std::vector<State> States() const {
        std::vector<State> out;
        for (const Call& c : calls) out.push_back(c.state);
        return out;
    }

private:
    void Note(State s) { calls.push_back({s, Time::time()}); }
};

class MeleeTest : public enemy_test::EnemyTest {
protected:
    // Build fills these plain pointers, and a second Build overwrites them with the new scene's
    // objects. Don't carry an old copy across a Build, and use a Ref where the object may be
    // destroyed.
    ProbeBrute* brute = nullptr;
    SceneObject* body = nullptr;
    game::AIHitBoxDamage* rightHand = nullptr;
    std::shared_ptr<AnimatorController> controller;

    // A brute at the origin facing +Z; `configure` runs before it wakes.
    void Build(const Vec3& heroAt, const std::function<void(ProbeBrute&)>& configure = nullptr) {
        controller = content::MeleeEnemyController(false);
        // An extra state next to the template's own, so that a test can name it as the hit
        // reaction and tell it apart from "Hit".
        controller->layers()[0].AddState("Flinch", 0.5f, false);
        Arena(heroAt, [&](Scene& s) {
            body = s.CreateObject("Brute");
            body->SetLayer(9);
            body->AddComponent<Animator>().controller = controller;
            body->AddComponent<NavAgent>();
            auto& view = body->AddComponent<game::FieldOfView>();
            view.viewAngle = 120.0f;
            view.targetMask = LayerBit(10);
            auto& capsule = body->AddComponent<CapsuleCollider>();
            capsule.center = {0, 1, 0};
            // The first element spells out std::pair to fix the list's element type; the second
            // brace list then converts to it.
            for (auto [name, type] : {std::pair{"RightHand", ColliderType::RightHand}, {"LeftHand", ColliderType::LeftHand}}) {
                SceneObject* limb = s.CreateObject(name, &body->transform());
                limb->AddComponent<SphereCollider>().isTrigger = true;
                auto& hit = limb->AddComponent<game::AIHitBoxDamage>();
                hit.Type = type;
                if (type == ColliderType::RightHand) rightHand = &hit;
            }
            SceneObject* bar = s.CreateObject("Bar", &body->transform());
            bar->AddComponent<Canvas>();
            // The bar image sits under the canvas object. The death test reaches the bar through
            // this parent, so keep the two levels.
            SceneObject* fg = s.CreateObject("FG", &bar->transform());
            brute = &body->AddComponent<ProbeBrute>();
            brute->FG = &fg->AddComponent<Image>();
            brute->Health = 100.0f;
            brute->UpdateDelay = 0.5f;
            brute->DetectionRange = 25.0f;
            brute->wanderRadius = 10.0f;
            // Far longer than these tests run, so the wander time cannot run out by itself. A new
            // destination then comes only from a forced re-target, unless a test lowers the value.
            brute->wanderTimer = 100.0f;
            // Each row ties an attack state to a hand, a name and a damage. The hit box test
            // relies on the second row: playing "Attack2" must arm the right hand with 25.
            brute->BaseAttackAnimationOverrideController = {
                {BaseBehaviour::AnimationNameAttack::Attack1, ColliderType::LeftHand, "Jab", 15.0f},
                {BaseBehaviour::AnimationNameAttack::Attack2, ColliderType::RightHand, "Hook", 25.0f},
            };
            // Runs last, so a test can override every default set above. The check is needed
            // because an omitted argument leaves an empty std::function, and calling one throws.
            if (configure) configure(*brute);
        });
    }
    game::FieldOfView& view() { return *brute->View; }
    void PutHero(float z) { hero->transform().SetPosition({0, 0, z}); }
};


// The hero stands at 90, far outside the detection range of 25, so nothing pulls the enemy out of
// its idle path. With a delay of 0.5 the ticks fall at 0, 0.5, 1.0 and 1.5, and 1.55 s ends just
// after the fourth.
TEST_F(MeleeTest, FreshEnemyTicksOnceInIdleAndOnceInRampageThenPatrols) {
    Build({0, 0, 90});
    EXPECT_EQ(brute->States(), std::vector<State>{State::Idle}) << "the first tick runs at once";
    RunFor(1.55f);
    ASSERT_EQ(brute->States(), (std::vector<State>{State::Idle, State::Rampage, State::Patrol, State::Patrol}));
    EXPECT_NEAR(brute->calls[1].time, 0.5f, 0.02f);
    EXPECT_NEAR(brute->calls[2].time, 1.0f, 0.02f);
    // Rampage forces a fresh destination on the first Patrol tick; later ticks add one frame each.
    EXPECT_TRUE(brute->Agent->hasPath());
    // The first Patrol tick re-targets and zeroes the timer, and the second adds 1/60. The half
    // second between the two ticks is not counted, so wander time runs much slower than game time
    // at this delay.
    EXPECT_NEAR(brute->wanderAccumulator(), 1.0f / 60.0f, 1e-5f);
}

TEST_F(MeleeTest, ZeroUpdateDelayTicksEveryFrame) {
    Build({0, 0, 90}, [](ProbeBrute& b) { b.UpdateDelay = 0.0f; });
    // Build has already run the Idle tick. The seven frames give one Rampage and six Patrols; the
    // first Patrol zeroes the timer and the other five add a frame each, hence 5/60.
    Frames(7);
    EXPECT_EQ(brute->Count(State::Rampage), 1);
    EXPECT_EQ(brute->Count(State::Patrol), 6);
    EXPECT_NEAR(brute->wanderAccumulator(), 5.0f / 60.0f, 1e-4f) << "one frame's time per tick";
}

TEST_F(MeleeTest, ZeroWanderTimerPicksANewDestinationEveryPatrolTick) {
    Build({0, 0, 90}, [](ProbeBrute& b) {
        b.UpdateDelay = 0.0f;
        b.wanderTimer = 0.0f;
    });
    Frames(8);
    ASSERT_GE(brute->destinations.size(), 6u);
    // Holds the ground position of each pick. A repeated destination would collapse into one entry
    // and make the set smaller than the list.
    std::set<std::pair<float, float>> distinct;
    for (const Vec3& d : brute->destinations) {
        distinct.insert({d.x, d.z});
        // Measured from the origin, where the enemy started, not from where it stands at that
        // tick. With a radius of 10 the limit is 20.
        EXPECT_LE(Distance(d, {0, 0, 0}), 2 * brute->wanderRadius);
        EXPECT_NEAR(d.y, 0.0f, 0.5f) << "on the floor's mesh";
    }
    EXPECT_EQ(distinct.size(), brute->destinations.size());
    EXPECT_FLOAT_EQ(brute->wanderAccumulator(), 0.0f);
}

// Both comparisons are strict, so at exactly the attack range each state keeps itself and the
// enemy does not flip between the two. The 0.01 steps on either side show where the change starts.
TEST_F(MeleeTest, ChaseAttacksStrictlyBelowAttackRangeAndAttackChasesStrictlyAbove) {
    Build({0, 0, 90});
    const float range = brute->AttackRange;
    struct Case {
        State from;
        float distance;
        State expected;
        bool viewOn;
    };
    const Case cases[] = {
        {State::Chase, range - 0.01f, State::Attack, false},
        {State::Chase, range, State::Chase, true},
        {State::Attack, range, State::Attack, false},
        {State::Attack, range + 0.01f, State::Chase, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << static_cast<int>(c.from) << " at " << c.distance);
        PutHero(c.distance);
        // The view starts on for Chase and off for Attack. A transition must therefore flip it,
        // and a case that stays put must leave it alone, so the check afterwards can fail in both
        // directions.
        view().SetEnabled(c.from == State::Chase);
        // Set by hand, so that the handlers can be called at once without waiting for the view to
        // find the hero.
        view().Target = &hero->transform();
        brute->AttackState = c.from;
        if (c.from == State::Chase)
            brute->Chase();
        else
            brute->Attack();
        EXPECT_EQ(brute->AttackState, c.expected);
        EXPECT_EQ(view().enabled(), c.viewOn);
    }
    EXPECT_EQ(brute->AttackNumber, 0) << "leaving the attack resets the animator";

    // A target that is gone or switched off sends the enemy back.
    hero->SetActive(false);
    // The target is still set here but its object is inactive, which sends Attack back to Chase.
    // Only with the target cleared does Chase give up and go to Patrol.
    brute->AttackState = State::Attack;
    brute->Attack();
    EXPECT_EQ(brute->AttackState, State::Chase);
    view().Target = nullptr;
    brute->Chase();
    EXPECT_EQ(brute->AttackState, State::Patrol);
    // A timer already at its limit makes the next Patrol tick pick a new destination at once,
    // instead of walking on to an old one.
    EXPECT_FLOAT_EQ(brute->wanderAccumulator(), brute->wanderTimer);
}

// The lethal hit comes between two ticks; a delayed follow-up attack (or special) that falls due
// before the Dead tick, with the hero out of reach, must not call the death off: the enemy would
// stand for good with no health left, deaf to any further damage.
TEST_F(MeleeTest, ADelayedAttackAfterTheLethalHitDoesNotCallTheDeathOff) {
    for (const char* delayed : {"AttackAgain", "SpecialAttack"}) {
        SCOPED_TRACE(delayed);
        // The counter lives in the fixture, not in the scene, so each pass must clear it before
        // building again.
        kills = 0;
        Build({0, 0, 90}, [](ProbeBrute& b) {
            b.useSpecial = true;
            // With a reach of 3, a hero at 10 is too far for a normal attack but still within 15,
            // the special's limit. Both delayed calls thus get past their distance setup and must
            // be stopped by the death itself.
            b.AttackRange = 3.0f;
            b.UpdateDelay = 0.2f;
        });
        Frames(1);
        view().Target = &hero->transform();
        PutHero(10);  // out of reach, inside the special's range
        brute->AttackState = State::Attack;
        // Takes exactly the health that is left. Reaching zero is already lethal, and the state
        // turns to Dead at once while the death itself waits for a tick.
        brute->RecieveDamage(brute->Health);
        EXPECT_EQ(brute->AttackState, State::Dead);
        Component::SendMessage(*body, delayed, 0.0f);  // as the delayed call runs it, by name
        EXPECT_EQ(brute->AttackState, State::Dead);
        RunFor(3.0f);
        EXPECT_TRUE(brute->isDead);
        EXPECT_EQ(kills, 1);
    }
}

TEST_F(MeleeTest, AttackVariantIsOnlyOneOrTwo) {
    Build({0, 0, 1});
    view().Target = &hero->transform();
    std::set<int> seen;
    // The variant is drawn at random, so the loop is long enough that missing either value is
    // practically impossible. Each draw must also reach the animator's "AttackNumber", which is
    // checked every time.
    for (int k = 0; k < 200; ++k) {
        brute->Attack();
        seen.insert(brute->AttackNumber);
        EXPECT_EQ(brute->Anim->GetInt("AttackNumber"), brute->AttackNumber);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2}));
}

TEST_F(MeleeTest, NextTickAfterAnAttackComesBetweenOneSecondAndAttackDelay) {
    Build({0, 0, 1}, [](ProbeBrute& b) { b.AttackState = State::Attack; });
    view().Target = &hero->transform();
    // A step of 0.01 keeps the measured gaps close to the drawn waits. Ticks can only fall on a
    // frame, so the limits below allow one step plus a little rounding, 0.011 in all.
    RunFor(40.0f, 0.01f);
    std::vector<float> times;
    for (const auto& c : brute->calls)
        if (c.state == State::Attack) times.push_back(c.time);
    ASSERT_GE(times.size(), 12u);
    float shortest = 1e9f, longest = 0;
    for (size_t k = 1; k < times.size(); ++k) {
        float gap = times[k] - times[k - 1];
        EXPECT_GE(gap, 1.0f - 0.011f);
        EXPECT_LE(gap, brute->AttackDelay + 0.011f);
        shortest = std::min(shortest, gap);
        longest = std::max(longest, gap);
    }
    // The bounds alone would also accept a fixed wait. One gap below 1.7 and another above 2.3 in
    // the same run show that the waits really vary.
    EXPECT_LT(shortest, 1.7f) << "the wait is drawn anew each time";
    EXPECT_GT(longest, 2.3f);
}

TEST_F(MeleeTest, SpecialIsQueuedBelowFifteenAndRunsAtFifteenOrLess) {
    Build({0, 0, 10}, [](ProbeBrute& b) {
        b.useSpecial = true;
        // A reach of 30 keeps the enemy in its attack at every distance used here, so only the
        // special's own limit of 15 decides what happens.
        b.AttackRange = 30.0f;
    });
    SceneObject* flame = scene().CreateObject("Flame", &body->transform());
    auto& fire = flame->AddComponent<ParticleSystem>();
    // The flame neither starts nor ends by itself: it is not lit on waking and it loops. Playing
    // or not playing below therefore tells whether the enemy switched it.
    fire.playOnAwake = false;
    fire.loop = true;
    brute->SpecialParticle = &fire;
    // With the loop told to stop, the handlers run only through the direct calls below and the
    // delayed calls they queue, so the attack counts are exact.
    brute->Halt();
    Frames(1);
    view().Target = &hero->transform();

    PutHero(16);
    brute->Attack();
    EXPECT_FALSE(brute->IsInvoking("SpecialAttack")) << "not queued at 16";

    PutHero(10);
    brute->Attack();
    brute->Attack();
    EXPECT_TRUE(brute->IsInvoking("SpecialAttack"));
    EXPECT_EQ(log_.Count(LogLevel::Info, "Special attacking"), 1) << "one pending call at a time";

    // Beyond 15 when due: a normal attack instead.
    PutHero(16);
    const int attacks = brute->Count(State::Attack);
    RunFor(2.05f);
    EXPECT_EQ(brute->Count(State::Attack), attacks + 1);
    EXPECT_FALSE(brute->Anim->GetCurrentAnimatorStateInfo(0).IsName("Special"));
    EXPECT_FALSE(brute->IsInvoking("SpecialAttack"));

    // At exactly 15 when due: the special interrupts the loop until the flame stops.
    PutHero(10);
    brute->Attack();
    PutHero(15);
    RunFor(2.05f);
    EXPECT_TRUE(brute->Anim->GetCurrentAnimatorStateInfo(0).IsName("Special"));
    EXPECT_FALSE(brute->running());
    EXPECT_TRUE(brute->IsInvoking("AttackAgain"));
    RunFor(0.5f);
    EXPECT_TRUE(fire.isPlaying()) << "the clip's event lit the flame";
    RunFor(1.5f);
    EXPECT_FALSE(fire.isPlaying());
    // Halt had left the flag false, so true here can only come from a restart.
    EXPECT_TRUE(brute->running()) << "StopFireThrow restarts the loop";
}

TEST_F(MeleeTest, HitDuringTheHitStateDoesNotRestartTheReaction) {
    // The reaction is given a name other than "Hit". A blow that restarted it during "Hit" would
    // switch the animator to "Flinch", which makes the restart visible.
    Build({0, 0, 90}, [](ProbeBrute& b) { b.HitState = "Flinch"; });
    Animator& anim = *brute->Anim;
    anim.Play("Idle", 0);
    brute->RecieveDamage(10);
    EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Flinch"));
    anim.Play("Hit", 0);
    brute->RecieveDamage(10);
    EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Hit"));
    EXPECT_FLOAT_EQ(brute->Health, 80.0f) << "health drops either way";
}

// A row reads: requested state, replacement, and a flag that disables the row when true. Rampage
// with rows to Chase and from Chase to Patrol ends in Patrol, and a disabled row does not hide a
// later one for the same state.
TEST_F(MeleeTest, RedirectionRowsChainAndRowsWithValueSetDoNothing) {
    Build({0, 0, 90});
    using Row = BaseBehaviour::UsingState;
    struct Case {
        std::vector<Row> rows;
        State request, expected;
    };
    const Case cases[] = {
        {{}, State::Rampage, State::Rampage},
        {{{State::Rampage, State::Patrol, false}}, State::Rampage, State::Patrol},
        {{{State::Rampage, State::Patrol, true}}, State::Rampage, State::Rampage},
        {{{State::Rampage, State::Chase, false}, {State::Chase, State::Patrol, false}}, State::Rampage, State::Patrol},
        {{{State::Chase, State::Idle, true}, {State::Chase, State::Attack, false}}, State::Chase, State::Attack},
    };
    for (const Case& c : cases) {
        brute->StateConditions = c.rows;
        // None of the cases expects Dead, so a request that did nothing would show. It also sets
        // up the next check: changing to the state already held returns false.
        brute->AttackState = State::Dead;
        EXPECT_FALSE(brute->ChangeState(State::Dead));
        brute->UpdateState(c.request);
        EXPECT_EQ(brute->AttackState, c.expected) << "rows: " << c.rows.size();
    }
}

TEST_F(MeleeTest, RedirectedIdleGoesStraightToPatrolWithoutResettingTheTimer) {
    Build({0, 0, 90}, [](ProbeBrute& b) { b.UpdateDelay = 0.0f; });
    Frames(4);  // Rampage, then Patrol (re-target), Patrol, Patrol
    ASSERT_NEAR(brute->wanderAccumulator(), 2.0f / 60.0f, 1e-4f);

    // Idle normally asks for Rampage, whose handler forces the re-target. With this row the
    // request lands in Patrol and that handler never runs, so the timer goes from 2/60 to 3/60
    // instead of back to zero.
    brute->StateConditions = {{State::Rampage, State::Patrol, false}};
    brute->AttackState = State::Idle;
    Frames(2);  // Idle sent straight to Patrol, then a Patrol tick
    EXPECT_EQ(brute->Count(State::Rampage), 1) << "only the first, unredirected one";
    EXPECT_EQ(brute->Count(State::Idle), 2);
    EXPECT_NEAR(brute->wanderAccumulator(), 3.0f / 60.0f, 1e-4f) << "no Rampage reset, so no re-target";
}

// Mode 0 pays 50 for a normal enemy and 120 for a boss and writes the save file; mode 1 does
// neither. The kill counts once in both modes.
TEST_F(MeleeTest, KillPaysCoinsInFreeRoamOnlyAndCountsOnce) {
    struct Case {
        bool boss;
        int mode;
        int coins;
    };
    for (const Case& c : {Case{false, 0, 50}, Case{true, 0, 120}, Case{false, 1, 0}, Case{true, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "boss " << c.boss << " mode " << c.mode);
        Settings::SetInt("Mode", c.mode);
        // Fresh save data and no save file before each case. Without this, coins or a file left by
        // an earlier case would decide the checks below.
        game::SaveData::Instance = std::make_shared<game::SaveData>();
        std::filesystem::remove(game::Tov_SaveLoad::GetSavePath());
        kills = 0;
        Build({0, 0, 90}, [&](ProbeBrute& b) { b.Boss = c.boss; });
        // Two blows of 60 take the health from 100 to -20, as it is not clamped at zero. The third
        // blow, after death, must leave it there and not bring it to -80.
        brute->RecieveDamage(60);
        brute->RecieveDamage(60);
        EXPECT_EQ(brute->AttackState, State::Dead);
        EXPECT_EQ(kills, 0) << "the death itself waits for the next tick";
        RunFor(1.2f);
        brute->RecieveDamage(60);
        EXPECT_EQ(kills, 1);
        EXPECT_EQ(game::SaveData::Instance->Coins, c.coins);
        EXPECT_EQ(std::filesystem::exists(game::Tov_SaveLoad::GetSavePath()), c.mode == 0);
        EXPECT_FLOAT_EQ(brute->Health, -20.0f) << "damage after death is ignored";
    }
}

// The Dead tick comes about 0.5 s after the blow, so removal is due near 3.5 s. The checks fall at
// 0.6, 2.9 and 4.9 s: a delay of 1 has fired by the second, while a delay of 4 would be due near
// 4.5, when the enemy is gone.
TEST_F(MeleeTest, DeathShowsItsEffectsAndRemovesTheEnemyAfterThreeSeconds) {
    for (float delay : {1.0f, 4.0f}) {
        SCOPED_TRACE(delay);
        int dead = 0, delayed = 0;
        Build({0, 0, 90}, [&](ProbeBrute& b) {
            b.DelayTime = delay;
            b.EventDead.AddListener([&] { ++dead; });
            b.DelayedEventDead.AddListener([&] { ++delayed; });
            b.ExplosinParticles = content::EnemyDeathBlast();
        });
        // The enemy is destroyed during the test. The Ref turns false when that happens, while the
        // plain body pointer would dangle.
        Ref<SceneObject> alive = body;
        brute->RecieveDamage(500);
        RunFor(0.6f);
        EXPECT_EQ(dead, 1);
        EXPECT_TRUE(log_.Contains(LogLevel::Info, "Dead"));
        EXPECT_FALSE(view().enabled());
        EXPECT_FALSE(body->GetComponent<CapsuleCollider>()->enabled());
        EXPECT_FALSE(brute->Agent->enabled());
        EXPECT_FALSE(brute->FG->transform().parent()->gameObject().activeSelf()) << "the bar is hidden";
        ASSERT_TRUE(brute->particle);
        EXPECT_NEAR(brute->particle->transform().position().y, 3.0f, 1e-4f);
        EXPECT_TRUE(brute->Anim->GetCurrentAnimatorStateInfo(0).IsName("Dead"));
        RunFor(2.3f);
        EXPECT_TRUE(alive);
        EXPECT_EQ(delayed, delay < 3.0f ? 1 : 0);
        RunFor(2.0f);
        EXPECT_FALSE(alive) << "removed 3 s after death";
        EXPECT_EQ(delayed, delay < 3.0f ? 1 : 0) << "a longer delay never fires";
        EXPECT_EQ(dead, 1);
    }
}

TEST_F(MeleeTest, ReenablingSetsMaxHealthToTheCurrentHealthAndRefillsTheBar) {
    Build({0, 0, 90});
    brute->RecieveDamage(40);
    RunFor(0.3f);
    EXPECT_NEAR(brute->FG->fillAmount(), 0.6f, 1e-4f);
    // Enabling again takes the current health as the new maximum. After 40 damage that is 60 out
    // of 60, so the bar goes from 0.6 to full although no health was restored.
    brute->SetEnabled(false);
    brute->SetEnabled(true);
    EXPECT_FLOAT_EQ(brute->maxHealth(), 60.0f);
    EXPECT_FLOAT_EQ(brute->FG->fillAmount(), 1.0f);
    // Only one state loop runs after the re-enable.
    const size_t before = brute->calls.size();
    RunFor(1.0f);
    // One loop with a delay of 0.5 makes at most three calls in a second. A second loop left
    // running beside it would push the count past that.
    EXPECT_LE(brute->calls.size() - before, 3u);
}

TEST_F(MeleeTest, RagdollIsKinematicUntilSwitchedOnAndOptional) {
    Build({0, 0, 90});
    EXPECT_TRUE(brute->ragdollBodies().empty()) << "no Pelvis: no ragdoll";
    RunFor(1.1f);
    EXPECT_GE(brute->Count(State::Patrol), 1) << "and the brain still works";

    SceneObject* pelvis = nullptr;
    Build({0, 0, 90}, [&](ProbeBrute& b) {
        pelvis = scene().CreateObject("Pelvis", &b.transform());
        SceneObject* spine = scene().CreateObject("Spine", &pelvis->transform());
        for (SceneObject* bone : {pelvis, spine}) {
            bone->AddComponent<RigidBody>();
            bone->AddComponent<BoxCollider>();
        }
        // Set inside configure, before the enemy wakes. Only the two bones below it are collected;
        // the body's capsule and the spheres on the hands lie outside and stay out of both lists.
        b.Pelvis = &pelvis->transform();
    });
    ASSERT_EQ(brute->ragdollBodies().size(), 2u);
    ASSERT_EQ(brute->ragdollColliders().size(), 2u);
    for (const auto& rb : brute->ragdollBodies()) EXPECT_TRUE(rb->isKinematic);
    for (const auto& c : brute->ragdollColliders()) EXPECT_FALSE(c->enabled());
    brute->RagdollActive(true);
    for (const auto& rb : brute->ragdollBodies()) EXPECT_FALSE(rb->isKinematic);
    for (const auto& c : brute->ragdollColliders()) EXPECT_TRUE(c->enabled());
}

TEST_F(MeleeTest, AttackStateOpensItsHitBoxWhileItPlays) {
    Build({0, 0, 90});
    ASSERT_EQ(brute->HitBox.size(), 2u);
    for (const auto& h : brute->HitBox) EXPECT_FALSE(h->enabled()) << "closed when enabled";
    brute->EnemyLayerMask = LayerBit(10) | LayerBit(3);

    brute->Anim->Play("Attack2", 0);
    // The hit boxes follow the animator state that is playing, and a frame must pass before a
    // change of state opens or closes them.
    Frames(1);
    // The index is looked up by hand type, so it does not depend on the order of the children.
    // HitBox and HitBoxDamageCache share it.
    const int box = brute->GiveIndex(ColliderType::RightHand);
    EXPECT_EQ(brute->HitBoxDamageCache[box].Get(), rightHand);
    EXPECT_TRUE(brute->HitBox[box]->enabled());
    EXPECT_TRUE(rightHand->Attack);
    EXPECT_FLOAT_EQ(rightHand->DamageAmount, 25.0f);
    EXPECT_EQ(rightHand->layerMask, LayerBit(10) | LayerBit(3));
    EXPECT_EQ(rightHand->LayerNumber, 10);

    brute->Anim->Play("Idle", 0);
    Frames(1);
    EXPECT_FALSE(brute->HitBox[box]->enabled());
    EXPECT_FALSE(rightHand->Attack);

    // Both lookups fall back to 0 when nothing matches, here an unlisted state name and a type no
    // box has. Zero is also a real index, so a caller cannot tell a miss from the first box.
    AnimatorStateInfo unknown;
    unknown.name = "Somewhere";
    unknown.stateIndex = 3;
    EXPECT_EQ(brute->GiveIndex(unknown), 0);
    EXPECT_EQ(brute->GiveIndex(ColliderType::Sword), 0);
}

TEST_F(MeleeTest, HitBoxStrikesOncePerOpeningAndOnlyItsMask) {
    Build({0, 0, 90});
    int triggered = 0;
    rightHand->TriggerEnter.AddListener([&] { ++triggered; });
    rightHand->layerMask = LayerBit(10);
    rightHand->IsSpecial = true;
    Collider& heroCollider = *hero->GetComponent<Collider>();
    Collider& floor = *scene().Find("Floor")->GetComponent<Collider>();

    // The handler is called directly, so no physics step is needed. An unarmed box ignores the
    // hero, a collider outside the mask leaves the box armed, and the first valid contact disarms
    // it, so the second does nothing.
    rightHand->OnTriggerEnter(heroCollider);
    EXPECT_EQ(triggered, 0) << "not armed";
    rightHand->Attack = true;
    rightHand->OnTriggerEnter(floor);
    EXPECT_TRUE(rightHand->Attack) << "layer 0 is not a foe";
    rightHand->OnTriggerEnter(heroCollider);
    rightHand->OnTriggerEnter(heroCollider);
    EXPECT_EQ(triggered, 1);
    EXPECT_FALSE(rightHand->Attack);
}

TEST_F(MeleeTest, BlowHurtsTheHeroByOneHundredAndWanderIsNotImplemented) {
    Build({0, 0, 90});
    brute->GiveDamage();
    EXPECT_FLOAT_EQ(heroDamage, 100.0f);
    EXPECT_THROW(brute->Wander(), std::logic_error);
    // By-name damage reaches the same entry.
    Component::SendMessage(*body, "ApplyDamage", 5);
    Component::SendMessage(*body, "Damage", 5);
    Component::SendMessage(*body, "RecieveDamage", 5);
    EXPECT_FLOAT_EQ(brute->Health, 85.0f);
}

}  // namespace
