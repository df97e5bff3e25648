// What the enemies' bodies cost: their animators stepping states, times, events and root motion
// every frame (the simulated frame), and their poses worked out for drawing (the drawn frame:
// clips sampled and blended, bone and joint matrices, the frame collected). A pose is computed
// only when its body is drawn, so a frame nobody draws pays only for the animators. (The whole
// free-roam frame drawn is BM_GamePlayRenderedFrame's.)
#include <benchmark/benchmark.h>

#include "bench/BenchWorld.h"
#include "content/BodyModels.h"
#include "content/EnemyTemplates.h"
#include "engine/animation/Animator.h"
#include "engine/assets/ModelLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;

// `count` brawlers' bodies in rows before a camera that sees them all, a third standing, the
// rest walking, out of step with each other: the animator and the model as the game gives them
// to each enemy, without the enemy's brain, eyes or physics.
class BodiesWorld : public bench::HeadlessGame {
public:
    explicit BodiesWorld(int count) {
        SceneManager::LoadNow("AnimationBench", [count](Scene& s) {
            const ModelAssetRef model = ModelLibrary::Load(content::models::kBrawler);
            const auto controller = content::MeleeEnemyController(false, model);
            const int perRow = 40;
            for (int i = 0; i < count; ++i) {
                SceneObject* body = s.CreateObject("Brawler");
                body->transform().SetPosition({(i % perRow - perRow * 0.5f) * 1.5f, 0, 20.0f + (i / perRow) * 2.0f});
                Animator& a = body->AddComponent<Animator>();
                a.controller = controller;
                a.skeleton = model->skeleton;
                a.speed = 0.9f + 0.2f * static_cast<float>(i % 7) / 7.0f;
                if (i % 3 != 0) a.Play("Walk");
                content::AddBody(*body, content::models::kBrawler);
            }
            SceneObject* cam = s.CreateObject("Camera");
            cam->SetTag("MainCamera");
            cam->transform().SetPosition({0, 30, -25});
            cam->transform().LookAt({0, 0, 40});
            cam->AddComponent<Camera>().fieldOfView = 70.0f;
            s.CreateObject("Sun")->AddComponent<Light>();
        });
        engine().Run(30, kFrame);  // the states under way
    }
    static constexpr float kFrame = 1.0f / 60.0f;
};

// Arg: bodies; drawn 0 steps the animators alone, 1 also collects the frame, posing each body at
// the rate its size on screen asks (these rows stand some 55 to 105 m from the camera: the
// nearest every second frame, most every fourth).
void BM_AnimateEnemyBodies(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool drawn = state.range(1) != 0;
    BodiesWorld world(count);
    Scene& scene = *SceneManager::GetActiveScene();
    RenderFrame frame;
    for (auto _ : state) {
        world.engine().Frame(BodiesWorld::kFrame);
        if (drawn) Graphics::BuildFrame(scene, kW, kH, frame);
        benchmark::DoNotOptimize(frame.joints.data());
    }
    state.counters["bodies"] = count;
    state.counters["joints"] = static_cast<double>(frame.joints.size());
    state.counters["per_body_us"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimateEnemyBodies)
    ->ArgNames({"bodies", "drawn"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
