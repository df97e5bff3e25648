// Costs of the physics step, physics queries and the navigation mesh in a city-sized scene (a
// 600 m square floor with a 10 × 10 grid of box buildings and streets between them), and of a
// frame of animators.
#include <benchmark/benchmark.h>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/navigation/NavAgent.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

constexpr float kCitySize = 600.0f;
constexpr int kBlocks = 10;
constexpr float kBlockPitch = kCitySize / kBlocks;  // 60 m: a 40 m building and a 20 m street
constexpr float kBuildingSize = 40.0f;
constexpr int kEnemyLayer = 9;

// Walks its capsule forward every physics step, as a root-motion motor does.
class Walker : public Component {
public:
    // Looked up once in Start and used unchecked in every physics step, so a Walker needs a
    // RigidBody on the same object. AddEnemies adds the body first.
    RigidBody* body = nullptr;
    Vec3 heading{};
    void Start() override { body = GetComponent<RigidBody>(); }
    void FixedUpdate() override {
        // Only the horizontal speed is replaced. Keeping v.y leaves falling and landing to the
        // physics step; writing 0 there would cancel gravity's gain each time.
        Vec3 v = body->velocity();
        body->SetVelocity({heading.x, v.y, heading.z});
    }
};

void BuildCity(Scene& s) {
    SceneObject* floor = s.CreateObject("Floor");
    floor->SetStatic(true);
    // The box is 1 m thick and centred at -0.5, so its top face is at y = 0, the height
    // StreetPoint uses.
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>().size = {kCitySize, 1, kCitySize};
    for (int i = 0; i < kBlocks; ++i)
        for (int j = 0; j < kBlocks; ++j) {
            SceneObject* b = s.CreateObject("Building");
            b->SetStatic(true);
            // Heights vary in a fixed pattern from 10 to 42 m in steps of 8, the same in every
            // run. For i = 1 and j = 2, 13 % 5 is 3, which gives 34 m. CityBoxes repeats this
            // formula and must change with it.
            float h = 10.0f + static_cast<float>((i * 7 + j * 3) % 5) * 8.0f;
            // Half the height as y stands the building on the floor. The first one is centred at
            // -270 and covers -290 to -250, the next covers -230 to -190, so the street between
            // them has its centre at -240.
            b->transform().SetPosition({-kCitySize / 2 + kBlockPitch * (i + 0.5f), h / 2,
                                        -kCitySize / 2 + kBlockPitch * (j + 0.5f)});
            b->AddComponent<BoxCollider>().size = {kBuildingSize, h, kBuildingSize};
        }
}

// A street point for enemy n: along the street lines between the buildings.
Vec3 StreetPoint(int n) {
    int line = n % kBlocks;
    // Points on one line are 7 m apart until the offset wraps at 590. Entry 85 of a line gives 595
    // % 590 = 5, which falls between the earlier multiples of 7 and at least 2 m from them, so the
    // capsules of 1000 enemies do not overlap along their own line.
    float along = -kCitySize / 2 + 5.0f + static_cast<float>((n / kBlocks) * 7 % 590);
    float across = -kCitySize / 2 + kBlockPitch * line;  // street centre lines
    // Ten lines is an even number, so n and its line are odd or even together: odd lines run along
    // z and even ones along x. For n = 501 the line is 1, across is -240 and along is -295 + 350 =
    // 55, giving (-240, 0, 55).
    return (n & 1) ? Vec3(across, 0, along) : Vec3(along, 0, across);
}

void AddEnemies(Scene& s, int count, bool walking) {
    for (int n = 0; n < count; ++n) {
        SceneObject* e = s.CreateObject("Enemy");
        e->SetLayer(kEnemyLayer);
        e->transform().SetPosition(StreetPoint(n));
        auto& cap = e->AddComponent<CapsuleCollider>();
        cap.center = {0, 1, 0};
        cap.radius = 0.4f;
        cap.friction = 0.0f;
        // Without frozen rotation the capsules could tip over instead of standing upright.
        e->AddComponent<RigidBody>().constraints = kFreezeRotation;
        // The heading follows the same odd and even split as StreetPoint, so walkers move along
        // their street at 1.5 m/s. Swapping the two would send them across it into the buildings.
        if (walking) e->AddComponent<Walker>().heading = (n & 1) ? Vec3(0, 0, 1.5f) : Vec3(1.5f, 0, 0);
    }
}

// Silences the log for a scope. Declare it before the Engine: locals and members are destroyed in
// reverse order, so the engine's teardown is then silent too.
struct QuietLog {
    QuietLog() { Log::SetPrinting(false); }
    ~QuietLog() { Log::SetPrinting(true); }
};

// One physics step (one frame of 0.02 s) with N capsules in the city; walking ones never sleep.
void BM_PhysicsStepCity(benchmark::State& state) {
    QuietLog quiet;
    Engine eng;
    const int n = static_cast<int>(state.range(0));
    const bool walking = state.range(1) != 0;
    SceneManager::LoadNow("City", [&](Scene& s) {
        BuildCity(s);
        AddEnemies(s, n, walking);
    });
    eng.Run(25, 0.02f);  // let them land
    for (auto _ : state) eng.Frame(0.02f);
    PhysicsWorld& w = SceneManager::GetActiveScene()->GetSystem<PhysicsWorld>();
    state.counters["bodies"] = w.bodyCount();
    state.counters["pairs"] = w.touchingPairCount();
}
BENCHMARK(BM_PhysicsStepCity)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);

// Queries among 1000 enemies and the city, as perception and motors make them.
class QueryCity {
public:
    // Both members are constructed before this body runs, so the log is already quiet and the
    // engine exists when the scene loads. The 25 steps settle the enemies before a query is timed.
    QueryCity() {
        SceneManager::LoadNow("City", [](Scene& s) {
            BuildCity(s);
            AddEnemies(s, 1000, false);
        });
        eng_.Run(25, 0.02f);
    }

private:
    QuietLog quiet_;
    Engine eng_;
};

void BM_OverlapSphereEnemyMask(benchmark::State& state) {
    QueryCity city;
    const float radius = static_cast<float>(state.range(0));
    std::vector<Collider*> found;
    int i = 0;
    size_t total = 0;
    for (auto _ : state) {
        Physics::OverlapSphere(StreetPoint(i++ % 1000), radius, found, LayerBit(kEnemyLayer));
        total += found.size();
    }
    // An average over all queries, since the number of enemies in reach changes with the street
    // point.
    state.counters["found"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphereEnemyMask)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

// A view cone's search: a wide sphere for the hero's layer, with the city and 1000 enemies around.
void BM_OverlapSphereHeroMask(benchmark::State& state) {
    QueryCity city;
    SceneObject* hero = SceneManager::GetActiveScene()->CreateObject("Hero");
    // The enemies are on layer 9 and only the hero is put on layer 10, so this times the search
    // itself rather than the gathering of many results.
    hero->SetLayer(10);
    hero->AddComponent<CapsuleCollider>().center = {0, 1, 0};
    const float radius = static_cast<float>(state.range(0));
    std::vector<Collider*> found;
    int i = 0;
    for (auto _ : state) Physics::OverlapSphere(StreetPoint(i++ % 1000), radius, found, LayerBit(10));
}
BENCHMARK(BM_OverlapSphereHeroMask)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_SphereCastGroundProbe(benchmark::State& state) {
    QueryCity city;
    int i = 0;
    RaycastHit hit;
    for (auto _ : state) {
        Vec3 p = StreetPoint(i++ % 1000) + Vec3(0, 0.5f, 0);
        // The sphere's lowest point starts at 0.5 - 0.2 = 0.3 m above the floor, so the 0.6 m cast
        // reaches it. The mask leaves out the enemy layer because an enemy was placed at this same
        // street point.
        benchmark::DoNotOptimize(Physics::SphereCast(p, 0.2f, Vec3::Down(), hit, 0.6f, ~LayerBit(kEnemyLayer)));
    }
}
BENCHMARK(BM_SphereCastGroundProbe)->Unit(benchmark::kMicrosecond);

void BM_RaycastAcrossTheCity(benchmark::State& state) {
    QueryCity city;
    int i = 0;
    RaycastHit hit;
    for (auto _ : state) {
        Vec3 p = StreetPoint(i++ % 1000) + Vec3(0, 1.5f, 0);
        // i has already been advanced by the line above, so the first ray heads 37 degrees and the
        // second 74. 37 and 360 share no factor, so 360 different headings come before one
        // repeats.
        Vec3 dir = Quat::Euler(0, static_cast<float>(i * 37 % 360), 0) * Vec3::Forward();
        benchmark::DoNotOptimize(Physics::Raycast(p, dir, hit, 100.0f));
    }
}
BENCHMARK(BM_RaycastAcrossTheCity)->Unit(benchmark::kMicrosecond);

// The layout of BuildCity as plain boxes, 101 in all. NavBox takes half sizes where BoxCollider
// takes full ones, so a 40 m building is given as 20. Keep the two layouts alike, as StreetPoint
// serves both.
std::vector<NavBox> CityBoxes() {
    std::vector<NavBox> boxes;
    boxes.push_back({{0, -0.5f, 0}, {kCitySize / 2, 0.5f, kCitySize / 2}, Quat::Identity()});
    for (int i = 0; i < kBlocks; ++i)
        for (int j = 0; j < kBlocks; ++j) {
            float h = 10.0f + static_cast<float>((i * 7 + j * 3) % 5) * 8.0f;
            boxes.push_back({{-kCitySize / 2 + kBlockPitch * (i + 0.5f), h / 2, -kCitySize / 2 + kBlockPitch * (j + 0.5f)},
                             {kBuildingSize / 2, h / 2, kBuildingSize / 2},
                             Quat::Identity()});
        }
    return boxes;
}

// Building the navigation mesh of the city, as a scene load does.
void BM_NavMeshBuildCity(benchmark::State& state) {
    QuietLog quiet;
    Engine eng;
    // No builder is passed: the mesh is made from the boxes alone, so creating objects and
    // colliders is not part of this benchmark.
    Scene& s = SceneManager::LoadNow("City", nullptr);
    NavigationSystem& nav = s.GetSystem<NavigationSystem>();
    nav.settings.buildThreads = static_cast<int>(state.range(0));
    nav.settings.maxCellsPerAxis = static_cast<int>(state.range(1));
    const std::vector<NavBox> boxes = CityBoxes();
    for (auto _ : state) nav.BuildFromBoxes(boxes);
    state.counters["polygons"] = nav.polygonCount();
    state.counters["tiles"] = nav.tileCount();
    state.counters["cell_m"] = nav.builtCellSize();
}
// Threads (0: one per core, at most 8), cells per axis at most.
BENCHMARK(BM_NavMeshBuildCity)
    ->Args({1, 768})
    ->Args({2, 768})
    ->Args({0, 768})
    ->Args({0, 1536})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// A path across the city and back, between random street points.
void BM_NavPathAcrossCity(benchmark::State& state) {
    QuietLog quiet;
    Engine eng;
    Scene& s = SceneManager::LoadNow("City", nullptr);
    NavigationSystem& nav = s.GetSystem<NavigationSystem>();
    nav.BuildFromBoxes(CityBoxes());
    NavMeshPath path;
    int i = 0;
    for (auto _ : state) {
        // The odd offset of 501 changes the direction of the street, so a path has to turn between
        // lines. For i = 0 it leads from (-295, 0, -300) to (-240, 0, 55).
        benchmark::DoNotOptimize(nav.CalculatePath(StreetPoint(i), StreetPoint(i + 501), NavMesh::kAllAreas, path));
        // 13 and 1000 share no factor, so all 1000 starting points are used before one comes round
        // again.
        i = (i + 13) % 1000;
    }
    // Corners of the last path only, not an average.
    state.counters["corners"] = static_cast<double>(path.corners.size());
}
BENCHMARK(BM_NavPathAcrossCity)->Unit(benchmark::kMicrosecond);

// A frame of N agents walking the streets toward far destinations.
void BM_NavAgentsFrame(benchmark::State& state) {
    QuietLog quiet;
    Engine eng;
    const int n = static_cast<int>(state.range(0));
    std::vector<NavAgent*> agents;
    SceneManager::LoadNow("City", [&](Scene& s) {
        BuildCity(s);
        for (int k = 0; k < n; ++k) {
            SceneObject* o = s.CreateObject("Agent");
            o->transform().SetPosition(StreetPoint(k));
            agents.push_back(&o->AddComponent<NavAgent>());
        }
    });
    eng.Frame(1.0f / 60.0f);
    // 500 is a multiple of ten, so each destination is on the agent's own street line, 350 m ahead
    // or, where the offset wraps, 240 m back. Within the 600 timed frames, 10 s, an agent would
    // need 24 m/s to arrive.
    for (int k = 0; k < n; ++k) agents[static_cast<size_t>(k)]->SetDestination(StreetPoint(k + 500));
    for (auto _ : state) eng.Frame(1.0f / 60.0f);
}
// Ten seconds of walking in each size, so both measure agents on their way.
BENCHMARK(BM_NavAgentsFrame)->Arg(100)->Arg(1000)->Iterations(600)->Unit(benchmark::kMicrosecond);

// A frame of N enemy animators: damped floats, a blend, an attack loop and a behaviour each.
class CountingBehaviour : public StateMachineBehaviour {
public:
    int enters = 0;
    void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override { ++enters; }
};

class Driver : public Component {
public:
    Animator* anim = nullptr;
    int frame = 0;
    void Start() override { anim = GetComponent<Animator>(); }
    void Update() override {
        // The target switches between 0 and 1 every 60 frames while the damping smooths the
        // change, so the blend keeps moving instead of resting at one end.
        anim->SetFloat("Forward", (++frame / 60) % 2 ? 1.0f : 0.0f, 0.1f, 1.0f / 60.0f);
        if (frame % 90 == 0) anim->SetBool("AttackEnter", !anim->GetBool("AttackEnter"));
    }
};

void BM_AnimatorsFrame(benchmark::State& state) {
    QuietLog quiet;
    Engine eng;
    auto c = std::make_shared<AnimatorController>("Enemy");
    c->AddFloat("Forward").AddBool("AttackEnter").AddInt("AttackNumber");
    AnimatorLayer& base = c->AddLayer("Base Layer");
    base.AddState("Walk").SetBlend1D("Forward", {{0, {}}, {1, {{0, 0, 2}, {}}}});
    AnimatorState& attack = base.AddState("Attack1", 0.8f, true);
    attack.AddBehaviour<CountingBehaviour>();
    base.AddState("Walk").AddTransition("Attack1", 0.1f).When(ConditionMode::If, "AttackEnter");
    // With the transition above, this makes the loop: Driver's AttackEnter leads into Attack1 when
    // set and back to Walk when cleared.
    attack.AddTransition("Walk", 0.1f).When(ConditionMode::IfNot, "AttackEnter");
    const int n = static_cast<int>(state.range(0));
    SceneManager::LoadNow("Crowd", [&](Scene& s) {
        for (int i = 0; i < n; ++i) {
            SceneObject* o = s.CreateObject("Enemy");
            auto& a = o->AddComponent<Animator>();
            a.controller = c;
            a.applyRootMotion = true;
            // Starting each counter at i spreads the toggles of AttackEnter over the 90-frame
            // cycle. With 100 animators one or two switch in a frame, with 1000 eleven or twelve;
            // equal counters would make all of them switch at once.
            o->AddComponent<Driver>().frame = i;
        }
    });
    eng.Frame(1.0f / 60.0f);
    for (auto _ : state) eng.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_AnimatorsFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
