// Story level 1's fight as a player meets it, at 60 frames a second over the 50 Hz physics
// step: blows have weight both ways (the red flash, the edge cue, the draining trail, the shove,
// the hit pause; a struck thug flashes and is shoved; a wind-up glows before every blow), the
// thugs take turns, and a newcomer who only punches wins. And every enemy kind looks apart
// from the playable robots and from the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "combat/HealthManager.h"
#include "combat/HitPause.h"
#include "content/BodyModels.h"
#include "content/EnemyTemplates.h"
#include "content/FightFeedback.h"
#include "content/PresentationLevelIntro.h"
#include "content/Roster.h"
#include "enemies/BaseBehaviour.h"
#include "enemies/MeleePacing.h"
#include "engine/assets/ModelLibrary.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game_flow/SceneContract.h"
#include "hero/Manager.h"
#include "presentation/EnemyHitFeedback.h"
#include "presentation/HeroHitFeedback.h"
#include "presentation/IntroGate.h"
#include "tests/content/GamePlayFixture.h"

using namespace engine;
using namespace game;

namespace {

Vec3 Flat(Vec3 v) {
    v.y = 0.0f;
    return v;
}

class FirstFightTest : public content_test::GamePlayTest {
protected:
    // Level 1 from its start to its fight as a player gets there: a key skips the fly-over, a
    // jump closes the briefing, Tab leaves the tutorial; then the thugs are placed.
    void StartTheFight() {
        Start(1);
        Frames(10);
        input().PressKey(KeyCode::Space);
        Frames(2);
        input().Press("Jump");
        Frames(2);
        input().PressKey(KeyCode::Tab);
        Frames(3);
        ASSERT_TRUE(scene().FindObjectOfType<IntroGate>()->Open());
        for (BaseBehaviour* b : scene().FindObjectsOfType<BaseBehaviour>()) thugs.emplace_back(b);
        ASSERT_EQ(thugs.size(), 3u) << "the fight has not begun";
        hero = Manager::Instance->PlayerRobot.Get();
    }
    HeroHitFeedback& Feedback() {
        return *Ref<HeroHitFeedback>(scene().Find(content::kHitCanvasName)->GetComponent<HeroHitFeedback>());
    }
    float Health() const { return HealthManager::Instance->Health; }
    int Alive() const {
        int n = 0;
        for (const auto& t : thugs) n += t && !t->isDead;
        return n;
    }
    // The thug whose fist is out now, or null.
    BaseBehaviour* Striker() const {
        for (const auto& t : thugs)
            if (t && !t->isDead) {
                // The fist opens as the cross-fade from the wind-up into the strike begins.
                for (auto s : {t->Anim->GetCurrentAnimatorStateInfo(0), t->Anim->GetNextAnimatorStateInfo(0)})
                    if (s.IsName("Attack1") || s.IsName("Attack2") || s.IsName("Attack3")) return t.Get();
            }
        return nullptr;
    }

    std::vector<Ref<BaseBehaviour>> thugs;
    SceneObject* hero = nullptr;
};

// A hero who stands still: one thug at a time swings, each blow after a glowing wind-up, blows
// seconds apart, and each one felt: the flash, the cue on the side it came from, the trail that
// drains after the bar, the hit pause and the shove out of the striker's reach.
TEST_F(FirstFightTest, AStandingHeroIsHitByOneThugAtATimeAfterAGlowingWindUpAndFeelsEachBlow) {
    StartTheFight();
    std::vector<float> windUpBefore(thugs.size(), 0.0f);  // seconds each thug has glowed in a row
    struct Blow {
        float at, windUp;
        Vec3 from, heroAt;
        BaseBehaviour* striker;
    };
    std::vector<Blow> blows;
    int maxTurns = 0;
    float last = Health();
    for (int f = 0; f < 60 * 40 && Health() > 0.0f; ++f) {
        Frames(1);
        maxTurns = std::max(maxTurns, MeleePacing::TurnsTaken(scene()));
        for (size_t k = 0; k < thugs.size(); ++k) {
            const auto* fb = thugs[k] ? thugs[k]->GetComponent<EnemyHitFeedback>() : nullptr;
            if (fb && (fb->WindUp() > 0.0f || fb->BodyGlows()))
                windUpBefore[k] += Time::unscaledDeltaTime();
            else if (fb && !Striker())
                windUpBefore[k] = 0.0f;
        }
        if (Health() >= last) continue;
        BaseBehaviour* s = Striker();
        ASSERT_NE(s, nullptr) << "a blow with no fist out";
        size_t k = 0;
        while (thugs[k].Get() != s) ++k;
        blows.push_back({Time::time(), windUpBefore[k], s->transform().position(), hero->transform().position(), s});
        last = Health();

        // Felt the frame it lands.
        EXPECT_GT(Feedback().Flash->color.a, 0.2f);
        EXPECT_LT(Time::timeScale(), 1.0f) << "no hit pause";
        const Vec4 sides = HeroHitFeedback::SideWeights(hero->transform().position(), s->transform().position(),
                                                        Camera::main()->transform().forward());
        const Image* edges[4] = {Feedback().EdgeFront.Get(), Feedback().EdgeRight.Get(), Feedback().EdgeBack.Get(),
                                 Feedback().EdgeLeft.Get()};
        const float weights[4] = {sides.x, sides.y, sides.z, sides.w};
        const int strongest = static_cast<int>(std::max_element(weights, weights + 4) - weights);
        EXPECT_GT(edges[strongest]->color.a, 0.5f) << "no cue on the side the blow came from";
        // The shove carries the hero out of the fist's reach within half a second, and the trail
        // shows what was lost, then drains to the bar.
        const float barAfter = HealthManager::Instance->HealthBar->fillAmount();
        RunFor(0.5f);
        EXPECT_GT(Distance(Flat(hero->transform().position()), Flat(blows.back().from)), 1.8f);
        EXPECT_GT(Feedback().Trail->fillAmount(), barAfter + 0.2f) << "the trail drained at once";
        RunFor(1.5f);
        EXPECT_NEAR(Feedback().Trail->fillAmount(), barAfter, 1e-3f) << "the trail never caught up";
        EXPECT_NEAR(Feedback().Flash->color.a, 0.0f, 1e-3f);
        last = Health();
    }
    ASSERT_EQ(blows.size(), 3u) << "three blows end a story level";
    EXPECT_EQ(maxTurns, 1) << "two thugs swung at once";
    for (size_t b = 0; b < blows.size(); ++b) {
        SCOPED_TRACE(b);
        EXPECT_GE(blows[b].windUp, content::kMeleeWindUp * 0.8f) << "a blow came without its tell";
        if (b > 0) {
            EXPECT_GT(blows[b].at - blows[b - 1].at, 2.5f) << "blows in a flurry";
        }
    }
    EXPECT_GT(blows.back().at - blows.front().at, 6.0f);
}

// A newcomer who walks up the street and keeps pressing the punch, turning nowhere, wins the
// fight with health to spare.
TEST_F(FirstFightTest, ANewcomerWhoKeepsPunchingWinsTheFight) {
    StartTheFight();
    input().SetAxis("Joystick Move Y", 1.0f);
    RunFor(3.0f);
    input().SetAxis("Joystick Move Y", 0.0f);
    for (int f = 0; f < 60 * 60 && Alive() > 0 && Health() > 0.0f; ++f) {
        if (f % 18 == 0) input().Press("Fire2");
        Frames(1);
    }
    EXPECT_EQ(Alive(), 0) << "the thugs outlasted a minute of punches";
    EXPECT_GT(Health(), 0.0f);
    EXPECT_EQ(Manager::Instance->KillCount, 3);
}

// Every punch that lands makes the thug flash white and reel back, and the game holds on it; a
// punch during its wind-up breaks the blow off. (Thugs that take many punches, to watch more.)
TEST_F(FirstFightTest, APunchThatLandsFlashesTheThugShovesItAndHoldsTheGame) {
    StartTheFight();
    for (const auto& t : thugs) t->Health = 1000.0f;
    int hits = 0, flashes = 0, shoves = 0, pauses = 0;
    for (int f = 0; f < 60 * 30 && Health() > 0.0f; ++f) {
        if (f % 18 == 0) input().Press("Fire2");
        std::vector<float> health;
        std::vector<Vec3> before;
        for (const auto& t : thugs) {
            health.push_back(t->Health);
            before.push_back(t->transform().position());
        }
        Frames(1);
        for (size_t k = 0; k < thugs.size(); ++k) {
            BaseBehaviour& t = *thugs[k];
            if (!(t.Health < health[k])) continue;
            ++hits;
            const auto& fb = *t.GetComponent<EnemyHitFeedback>();
            flashes += fb.BodyColor() == fb.FlashColor && fb.BodyGlows();
            pauses += Time::timeScale() < 1.0f;
            EXPECT_FALSE(t.GetComponent<MeleePacing>()->HasTurn()) << "a punch left its blow coming";
            RunFor(0.25f);
            const Vec3 h = Flat(hero->transform().position());
            shoves += Distance(Flat(t.transform().position()), h) - Distance(Flat(before[k]), h) > 0.4f;
        }
    }
    EXPECT_GE(hits, 3);
    EXPECT_EQ(flashes, hits);
    EXPECT_EQ(pauses, hits);
    EXPECT_GE(shoves, hits * 3 / 4) << "most punches leave the thug where it stood";
}

// A thug struck with its back to a building is shoved up to the wall, never through it: inside
// one it would shoot or swing out while no shot or fist could reach it.
TEST_F(FirstFightTest, AShoveStopsAtTheWallBehindTheThug) {
    StartTheFight();
    BaseBehaviour& t = *thugs[0];
    t.Health = 1000.0f;
    // The nearest building face from where the thug stands (at a crossing: the streets run along
    // the axes, the blocks' corners lie on the diagonals).
    const Vec3 from = t.transform().position() + Vec3::Up();
    RaycastHit wall;
    bool found = false;
    for (const Vec3& dir : {Vec3{1, 0, 1}, Vec3{1, 0, -1}, Vec3{-1, 0, 1}, Vec3{-1, 0, -1}}) {
        RaycastHit h;
        if (Physics::Raycast(from, dir.Normalized(), h, 60.0f, contract::kSolidMask, QueryTriggerInteraction::Ignore) &&
            (!found || h.distance < wall.distance)) {
            wall = h;
            found = true;
        }
    }
    ASSERT_TRUE(found) << "no building beside the crossing";
    const Vec3 into = -Flat(wall.normal).Normalized();
    for (int blow = 0; blow < 6; ++blow) {
        SCOPED_TRACE(blow);
        // Its back 0.5 m from the face, the hero 1.5 m before it: each blow shoves it at the wall.
        const Vec3 at = Flat(wall.point) - into * 0.5f;
        t.transform().SetPosition(at);
        hero->transform().SetPosition(at - into * 1.5f);
        Frames(1);
        t.RecieveDamage(10.0f);
        for (int f = 0; f < 30; ++f) {
            Frames(1);
            const Vec3 p = t.transform().position();
            ASSERT_LT(Dot(Flat(p) - Flat(wall.point), into), 0.0f) << "shoved into the building";
            ASSERT_FALSE(Physics::CheckSphere(p + Vec3::Up(), 0.3f, contract::kSolidMask, QueryTriggerInteraction::Ignore))
                << "inside a wall";
        }
    }
}

// Each enemy kind in colours of its own: far (in CIE Lab) from every playable robot's paint and
// from every other kind.
TEST(EnemyLooks, EachKindIsApartFromThePlayableRobotsAndTheOtherKinds) {
    auto lab = [](const Color& c) {
        auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        const float r = lin(c.r), g = lin(c.g), b = lin(c.b);
        const float X = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
        const float Y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
        const float Z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
        auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
        return Vec3{116.0f * f(Y) - 16.0f, 500.0f * (f(X) - f(Y)), 200.0f * (f(Y) - f(Z))};
    };
    struct Kind {
        const char* path;
        Color body;
    };
    std::vector<Kind> kinds;
    for (const char* path : {content::models::kBrawler, content::models::kBoss, content::models::kGunner,
                             content::models::kRouteWalker, content::models::kLaserDrone,
                             content::models::kKamikazeDrone}) {
        const ModelAssetRef m = ModelLibrary::Load(path);
        ASSERT_TRUE(m && !m->standIn) << path;
        const auto it = std::find_if(m->materials.begin(), m->materials.end(),
                                     [](const ModelMaterial& mm) { return mm.name == "Body"; });
        ASSERT_NE(it, m->materials.end()) << path;
        kinds.push_back({path, it->baseColor});
    }
    for (const Kind& k : kinds) {
        for (const content::RosterEntry& r : content::Roster())
            EXPECT_GT(Distance(lab(k.body), lab(r.body)), 35.0f) << k.path << " looks like " << r.name;
        for (const Kind& other : kinds)
            if (&other != &k) {
                EXPECT_GT(Distance(lab(k.body), lab(other.body)), 20.0f) << k.path << " and " << other.path;
            }
    }
}

}  // namespace
