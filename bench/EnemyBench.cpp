// Costs of the enemies: a free-roam-like frame with 100 enemies fighting a hero stand-in, and
// the view cone's single-target search for 100 enemies within 200 units.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/EnemyTemplates.h"
#include "content/EnemyRoster.h"
#include "enemies/EnemyLinks.h"
#include "enemies/FieldOfView.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/kits/WeaponPool.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

constexpr int kEnemies = 100;

// Circles the arena's centre so that enemies keep chasing, closing in and attacking.
class Runner : public Component {
public:
    float radius = 6.0f;
    void Update() override {
        const float a = Time::time() * 0.4f;
        transform().SetPosition({radius * std::sin(a), 0, radius * std::cos(a)});
    }
};

void Quiet() {
    Log::SetPrinting(false);
    game::EnemyLinks& links = game::EnemyLinks::Get();
    links.countKill = [] {};
    links.hurtHero = [](float) {};
    links.hideMinimapItem = nullptr;
}

SceneObject* Hero(Scene& s) {
    SceneObject* hero = s.CreateObject("Hero");
    hero->SetTag("Player");
    hero->SetLayer(10);
    auto& body = hero->AddComponent<CapsuleCollider>();
    body.center = {0, 1, 0};
    s.CreateObject("Aim", &hero->transform())->transform().SetLocalPosition({0, 1.2f, 0});
    return hero;
}

// 100 enemies of the six kinds that stay alive (the kamikaze drone ends itself), on rings
// around a moving hero, in a walled arena with a navigation mesh.
void BM_FreeRoamFrame100Enemies(benchmark::State& state) {
    Engine eng;
    Quiet();
    Random::Seed(7);
    SceneManager::LoadNow("EnemyBench", [](Scene& s) {
        SceneObject* floor = s.CreateObject("Floor");
        floor->SetStatic(true);
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>().size = {160, 1, 160};
        s.CreateObject("Kit")->AddComponent<WeaponPool>();
        Hero(s)->AddComponent<Runner>();
        std::vector<PrefabRef> kinds;
        for (const content::EnemyKind& kind : content::EnemyRoster()) kinds.push_back(kind.prefab());
        for (int k = 0; k < kEnemies; ++k) {
            const float ring = 12.0f + 6.0f * static_cast<float>(k % 5);
            const float a = static_cast<float>(k) * 2.39996f;
            Vec3 at{ring * std::sin(a), 0, ring * std::cos(a)};
            if (k % 6 == 5) at.y = 5.0f;  // drones hover
            s.Instantiate(kinds[k % 6], at, Quat::LookRotation(Vec3::Zero() - at));
        }
    });
    for (int k = 0; k < 120; ++k) eng.Frame(1.0f / 60.0f);  // past start-up and into the fight
    for (auto _ : state) eng.Frame(1.0f / 60.0f);
    state.counters["enemies"] = kEnemies;
    state.counters["per_enemy"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kEnemies,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    game::EnemyLinks::Reset();
}
BENCHMARK(BM_FreeRoamFrame100Enemies)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One single-target search of each of 100 view cones (radius 200) around one hero; the enemies'
// own bodies are in the sphere too, on a layer outside the target mask. Arg: colliders beside
// the hero's on the target layer, far off (450 to 800 m out, beyond every cone's reach): the
// search should cost about what it does without them.
void BM_FieldOfViewSingleTarget100(benchmark::State& state) {
    Engine eng;
    Quiet();
    std::vector<game::FieldOfView*> views;
    const int extra = static_cast<int>(state.range(0));
    SceneManager::LoadNow("ViewBench", [&](Scene& s) {
        Hero(s);
        for (int k = 0; k < kEnemies; ++k) {
            const float r = 20.0f + 1.7f * static_cast<float>(k);
            const float a = static_cast<float>(k) * 2.39996f;
            SceneObject* e = s.CreateObject("Enemy");
            e->SetLayer(9);
            e->transform().SetPosition({r * std::sin(a), 0, r * std::cos(a)});
            e->transform().SetRotation(Quat::LookRotation(Vec3::Zero() - e->transform().position()));
            e->AddComponent<CapsuleCollider>();
            auto& v = e->AddComponent<game::FieldOfView>();
            v.viewRadius = 200.0f;
            v.viewAngle = 120.0f;
            v.targetMask = LayerBit(10);
            views.push_back(&v);
        }
        // Scenery around, as a city has it: static boxes on the default layer.
        for (int k = 0; k < 400; ++k) {
            SceneObject* b = s.CreateObject("Block");
            b->SetStatic(true);
            b->transform().SetPosition({-300.0f + 30.0f * static_cast<float>(k % 20), -0.5f, -300.0f + 30.0f * static_cast<float>(k / 20)});
            b->AddComponent<BoxCollider>().size = {12, 1, 12};
        }
        for (int k = 0; k < extra; ++k) {
            const float r = 450.0f + 350.0f * static_cast<float>(k) / static_cast<float>(std::max(1, extra));
            const float a = static_cast<float>(k) * 2.39996f;
            SceneObject* far = s.CreateObject("FarTarget");
            far->SetLayer(10);
            far->transform().SetPosition({r * std::sin(a), 0, r * std::cos(a)});
            far->AddComponent<CapsuleCollider>();
        }
    });
    eng.Frame(1.0f / 60.0f);
    for (auto _ : state)
        for (game::FieldOfView* v : views) v->FindVisibleTarget();
    state.counters["per_search"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kEnemies,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["target_layer_colliders"] = 1 + extra;
    game::EnemyLinks::Reset();
}
BENCHMARK(BM_FieldOfViewSingleTarget100)
    ->ArgName("extra")
    ->Arg(0)
    ->Arg(120)
    ->Arg(400)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
