// The hero's attack volumes (SendDamage), armed hit boxes (HitBoxDamage) and falling wrecks
// (DeadFallOnGround), on real trigger contacts.
#include <gtest/gtest.h>

#include "combat/DeadFallOnGround.h"
#include "combat/EnemyCarHealth.h"
#include "combat/HitBoxDamage.h"
#include "combat/SendDamage.h"
#include "content/EnemyTemplates.h"
#include "enemies/AIBehaviour.h"
#include "enemies/BaseBehaviour.h"
#include "engine/audio/AudioSource.h"
#include "tests/combat/DamageFixture.h"

using namespace engine;
using namespace combat_test;

namespace {

// A trigger sphere on a body that floats where it is put: moved into a target, it enters it.
SceneObject* Volume(Scene& s, const std::string& name) {
    // Parked at y = 50, far above the targets, with gravity off, so it touches nothing until a
    // test moves it. The contact then happens at a moment the test chooses.
    SceneObject* o = s.CreateObject(name);
    o->transform().SetPosition({0, 50, 0});
    auto& rb = o->AddComponent<RigidBody>();
    rb.useGravity = false;
    auto& sphere = o->AddComponent<SphereCollider>();
    sphere.radius = 0.3f;
    sphere.isTrigger = true;
    return o;
}

// --- SendDamage ---

enum class Target { Brawler, Gunner, Turret, EnemyCar, TaggedProp, PlainProp };
// One target and what a 25-point volume should cost it. A damage of 0 also means that no punch
// sound is expected.
struct PunchCase {
    const char* name;
    Target target;
    float damage;  // what the target loses
};

class SendDamageTest : public DamageTest, public testing::WithParamInterface<PunchCase> {
protected:
    SceneObject* fist = nullptr;
    game::SendDamage* send = nullptr;
    SceneObject* target = nullptr;

    // Health lives in a different component for each kind of target, so the lookups run in turn.
    // The last one is not checked for null: the target must carry EnemyCarHealth when it has
    // neither behaviour, which the test's Build step ensures.
    float HealthOf() const {
        if (auto* b = target->GetComponent<game::BaseBehaviour>()) return b->Health;
        if (auto* a = target->GetComponent<game::AIBehaviour>()) return a->_health.CurrentHealth;
        return target->GetComponent<game::EnemyCarHealth>()->Health;
    }
};

// Builds one target and a fist parked overhead, notes the health, drops the fist into the target
// and compares the loss and the number of sounds with the case.
TEST_P(SendDamageTest, EnemiesTakeTheVolumesDamageOnceAndTheHitSounds) {
    const PunchCase c = GetParam();
    Build([&](Scene& s) {
        switch (c.target) {
            case Target::Brawler: target = s.Instantiate(content::MeleeBrawler(), {0, 0, 10}, Quat::Identity()); break;
            case Target::Gunner: target = s.Instantiate(content::Gunner(), {0, 0, 10}, Quat::Identity()); break;
            case Target::Turret: target = s.Instantiate(content::LaserTurret(), {0, 0, 10}, Quat::Identity()); break;
            // Only the layer is set here, no tag, so this case covers recognition by layer.
            case Target::EnemyCar:
                target = Car(s, "EnemyCar", {0, 0.8f, 10});
                target->SetLayer(kEnemyLayer);
                break;
            // The two crates are identical except for the tag, and no layer is set on either. Any
            // difference in damage therefore comes from the "Enemy" tag.
            case Target::TaggedProp:
            case Target::PlainProp:
                target = s.CreateObject("Crate");
                target->transform().SetPosition({0, 1, 10});
                target->AddComponent<BoxCollider>().size = {1, 2, 1};
                if (c.target == Target::TaggedProp) target->SetTag("Enemy");
                break;
        }
        // Even the plain crate gets a health component. Its expected loss of 0 then shows that it
        // was not accepted as an enemy, rather than that it had nothing to lose.
        if (!target->GetComponent<game::BaseBehaviour>() && !target->GetComponent<game::AIBehaviour>())
            target->AddComponent<game::EnemyCarHealth>();
        fist = Volume(s, "RightFist");
        fist->SetLayer(kPlayerLayer);
        send = &fist->AddComponent<game::SendDamage>();
        send->DamageAmount = 25.0f;
        send->Clip = clips::Tone("Punch", 300.0f, 0.1f);
        auto& source = fist->AddComponent<AudioSource>();
        source.playOnAwake = false;
        send->Source = &source;
    });
    Steps(1);
    // Read after the components have started, because EnemyCarHealth resets its Health on start. A
    // value taken earlier could make the difference wrong.
    const float before = HealthOf();
    // One unit above the target's position. For a crate centred at y = 1 and 2 high, the fist's
    // centre lands on the top face at y = 2 and its 0.3 radius reaches inside.
    fist->transform().SetPosition(target->transform().position() + Vec3{0, 1, 0});
    Steps(2);
    // Comparing a difference keeps the test independent of each template's starting health. Two
    // steps pass in contact, so a volume that hit on each step would show 50 instead of 25.
    EXPECT_FLOAT_EQ(before - HealthOf(), c.damage);
    EXPECT_EQ(audio().CountPlayed("Punch"), c.damage > 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, SendDamageTest,
                         testing::Values(PunchCase{"MeleeEnemyByApplyDamage", Target::Brawler, 25.0f},
                                         PunchCase{"GunnerByApplyDamage", Target::Gunner, 25.0f},
                                         PunchCase{"AIBehaviourDirectly", Target::Turret, 25.0f},
                                         PunchCase{"EnemyCarOnTheEnemyLayer", Target::EnemyCar, 25.0f},
                                         PunchCase{"EnemyTagWithoutTheLayer", Target::TaggedProp, 25.0f},
                                         PunchCase{"NeitherLayerNorTag", Target::PlainProp, 0.0f}),
                         [](const testing::TestParamInfo<PunchCase>& i) { return std::string(i.param.name); });

// Source and Clip stay unset here. The car must still go from 100 to 60, and the missing sound
// must not log an error.
TEST_F(DamageTest, SendDamageWithoutASourceStillDamages) {
    SceneObject* car = nullptr;
    SceneObject* fist = nullptr;
    Build([&](Scene& s) {
        car = Car(s, "EnemyCar", {0, 0.8f, 10});
        car->SetLayer(kEnemyLayer);
        car->AddComponent<game::EnemyCarHealth>();
        fist = Volume(s, "Kick");
        fist->AddComponent<game::SendDamage>().DamageAmount = 40.0f;
    });
    fist->transform().SetPosition({0, 1.2f, 10});
    Steps(2);
    EXPECT_FLOAT_EQ(car->GetComponent<game::EnemyCarHealth>()->Health, 60.0f);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

// --- HitBoxDamage ---

struct HitBoxCase {
    const char* name;
    bool armed;
    bool special;
    int touchedLayer;
    // Expected value of Attack after the first contact.
    bool armedAfter;
    // Expected TriggerEnter calls over the whole test, both contacts included.
    int events;
};
class HitBoxTest : public DamageTest, public testing::WithParamInterface<HitBoxCase> {};

// Touches the post of the chosen layer, checks the flag and the event count, then leaves and
// touches it again to check that the count has not moved.
TEST_P(HitBoxTest, TheFirstContactOnItsLayerDisarmsItAndFiresASpecialBlow) {
    const HitBoxCase c = GetParam();
    SceneObject* limb = nullptr;
    game::HitBoxDamage* hit = nullptr;
    int events = 0;
    Build([&](Scene& s) {
        // The posts stand at x = 120 and x = 130, ten times their layer number. Touching layer 12
        // or 13 is then just a matter of moving to touchedLayer * 10, and the gap keeps the limb
        // off the other post.
        for (int layer : {12, 13}) {
            SceneObject* post = s.CreateObject("Post" + std::to_string(layer));
            post->SetLayer(layer);
            post->transform().SetPosition({layer * 10.0f, 1, 0});
            post->AddComponent<BoxCollider>().size = {1, 2, 1};
        }
        limb = Volume(s, "Sword");
        hit = &limb->AddComponent<game::HitBoxDamage>();
        hit->Attack = c.armed;
        hit->IsSpecial = c.special;
        hit->LayerNumber = 12;
        hit->TriggerEnter.AddListener([&events] { ++events; });
    });
    limb->transform().SetPosition({c.touchedLayer * 10.0f, 1, 0});
    Steps(2);
    EXPECT_EQ(hit->Attack, c.armedAfter);
    EXPECT_EQ(events, c.events);
    // Out and in again without re-arming: a blow lands once per arming.
    limb->transform().SetPosition({0, 50, 0});
    // These steps let the physics see the overlap end. Without them the return might not count as
    // a new entry, and the second check would prove nothing.
    Steps(2);
    limb->transform().SetPosition({c.touchedLayer * 10.0f, 1, 0});
    Steps(2);
    EXPECT_EQ(events, c.events);
}

// Only the armed special on its own layer fires. The plain blow is disarmed without an event, and
// the wrong layer leaves the box armed.
INSTANTIATE_TEST_SUITE_P(Blows, HitBoxTest,
                         testing::Values(HitBoxCase{"ArmedSpecialOnItsLayer", true, true, 12, false, 1},
                                         HitBoxCase{"ArmedPlainOnItsLayer", true, false, 12, false, 0},
                                         HitBoxCase{"ArmedSpecialOnAnotherLayer", true, true, 13, true, 0},
                                         HitBoxCase{"DisarmedSpecialOnItsLayer", false, true, 12, false, 0}),
                         [](const testing::TestParamInfo<HitBoxCase>& i) { return std::string(i.param.name); });

// --- DeadFallOnGround ---

TEST_F(DamageTest, AWreckFallsThroughWhatIsNotGroundAndBlastsTwoUnitsAboveTheGround) {
    SceneObject* wreck = nullptr;
    PrefabRef blast = Recorder("Blast");
    Build([&](Scene& s) {
        SceneObject* awning = s.CreateObject("Awning");
        // Any layer outside the Environment mask would do. The awning spans y = 4.85 to 5.15,
        // right in the wreck's path.
        awning->SetLayer(12);
        awning->transform().SetPosition({0, 5, 0});
        awning->AddComponent<BoxCollider>().size = {4, 0.3f, 4};

        wreck = s.CreateObject("DroneWreck");
        // The tilt matters at the end: the blast must appear with identity rotation, which could
        // not be told from a copied rotation if the wreck were level.
        wreck->transform().SetPositionAndRotation({0, 10, 0}, Quat::Euler(0, 40, 20));
        wreck->AddComponent<RigidBody>();
        auto& box = wreck->AddComponent<BoxCollider>();
        box.size = {1, 0.6f, 1};
        // A trigger is not held up by the awning, so the wreck passes through it and its contacts
        // arrive as trigger entries.
        box.isTrigger = true;
        auto& fall = wreck->AddComponent<game::DeadFallOnGround>();
        fall.Environment = LayerBit(kGroundLayer);
        fall.Blast = blast;
    });
    ObjectPool& pool = PoolManager::Get("Projectiles");
    while (wreck->activeSelf() && wreck->transform().position().y > 3.5f) Steps(1);
    // At y = 3.5 the wreck is wholly below the awning: its corners lie at most about 0.77 from its
    // centre. The awning contact is over by now, without a blast.
    EXPECT_TRUE(wreck->activeSelf()) << "the awning is not ground";
    EXPECT_TRUE(made->names.empty());

    // Limited to 100 steps of 0.02 s, or 2 s, so a wreck that never blows up fails the next
    // assertion instead of looping forever.
    for (int i = 0; i < 100 && wreck->activeSelf(); ++i) Steps(1);
    ASSERT_FALSE(wreck->activeSelf());
    ASSERT_EQ(made->Count("Blast"), 1);
    SceneObject* b = scene().Find("Blast");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(pool.IsSpawned(b));
    // The wreck is switched off rather than destroyed, so its final position can still be read to
    // work out where the blast belongs.
    const Vec3 expected = wreck->transform().position() + Vec3{0, 2, 0};
    EXPECT_LT(Distance(b->transform().position(), expected), 1e-4f);
    EXPECT_LT(wreck->transform().position().y, 0.5f) << "blown where it met the floor";
    EXPECT_EQ(b->transform().rotation(), Quat::Identity());

    // The extra 0.1 s is five steps of margin past the blast's lifetime.
    Seconds(game::DeadFallOnGround::kBlastTime + 0.1f);
    EXPECT_FALSE(pool.IsSpawned(b)) << "the blast goes back to its pool";
}

}  // namespace
