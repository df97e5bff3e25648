// Costs of the rendered frame. The CPU side of the gameplay frame (collecting it with
// Graphics::BuildFrame, then working out its submission through the recording device, as the
// OpenGL device does) with its draw calls; and whole frames drawn at 1280 x 720 through OpenGL:
// Mesa's software renderer (llvmpipe) on machines without a GPU (reported, no target).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ostream>

#include "app/Autoplay.h"
#include "app/OffscreenGL.h"
#include "bench/BenchWorld.h"
#include "content/Content.h"
#include "content/DemoScene.h"
#include "engine/core/Log.h"
#include "engine/render/GLRenderDevice.h"
#include "engine/render/Graphics.h"
#include "engine/render/RecordingRenderDevice.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game_flow/GameManager.h"
#include "game_flow/Scenes.h"
#include "game_flow/StoredSettings.h"

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;
constexpr float kFrame = 1.0f / 60.0f;

// GS_PROFILE_FRAMES=N measures N frames instead (for a profiler: the collection runs in
// Graphics::BuildFrame and RecordingRenderDevice::Draw).
int Frames(int normal) {
    const char* v = std::getenv("GS_PROFILE_FRAMES");
    return v ? std::max(1, std::atoi(v)) : normal;
}

// Times collection and submission of each frame after the simulation has advanced it (headless,
// so the frame's own render phase collects nothing); sets the counters of the last frame.
template <typename Advance>
void CollectAndSubmit(benchmark::State& state, Scene& scene, Advance&& advance) {
    RecordingRenderDevice device;
    RenderFrame frame;
    for (auto _ : state) {
        advance();
        auto start = std::chrono::steady_clock::now();
        Graphics::BuildFrame(scene, kW, kH, frame);
        device.Draw(frame);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const auto& t = device.totals();
    state.counters["draw_calls"] = t.drawCalls;
    state.counters["triangles"] = static_cast<double>(t.triangles);
    state.counters["instances"] = static_cast<double>(t.instances);
    state.counters["renderers"] = frame.renderersConsidered;
    state.counters["culled"] = frame.renderersCulled;
    state.counters["shadow_only"] = frame.renderersShadowOnly;
    state.counters["ui_quads"] = static_cast<double>(frame.ui.size());
}

// Free roam with `waves` waves of ten enemies: the hero sprints in a circle among them.
void BM_GamePlayRenderedFrame(benchmark::State& state) {
    Screen::SetSize(kW, kH);
    bench::FreeRoamWorld world(static_cast<int>(state.range(0)));
    CollectAndSubmit(state, world.scene(), [&] { world.engine().Frame(kFrame); });
    state.counters["enemies"] = static_cast<double>(world.enemiesPlaced());
}
BENCHMARK(BM_GamePlayRenderedFrame)
    ->ArgName("waves")
    ->Arg(0)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(Frames(600))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Story level 1 as the bot plays its first ten seconds: the opening cut-scene over the city,
// then the walk to the thugs.
void BM_StoryLevel1RenderedFrame(benchmark::State& state) {
    Screen::SetSize(kW, kH);
    bench::HeadlessGame game;
    content::RegisterScenes();
    game::StoredSettings::SetMode(game::GameModes::Story);
    game::GameManager::Instance().CurrentLevel = 1;
    Scene* scene = &SceneManager::LoadNow(static_cast<int>(game::Scenes::GamePlay));
    app::AutoplayChoice choice;
    choice.mode = 1;
    choice.level = 1;
    std::ostream quiet(nullptr);
    app::Autoplay bot(game.input(), choice, quiet, [] {});
    CollectAndSubmit(state, *scene, [&] {
        bot.Step(kFrame);
        game.engine().Frame(kFrame);
        scene = SceneManager::GetActiveScene();
    });
}
BENCHMARK(BM_StoryLevel1RenderedFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);

struct DemoWorld {
    Engine eng;
    DemoWorld() {
        Log::SetPrinting(false);
        Screen::SetSize(kW, kH);
        SceneManager::LoadNow(content::kDemoSceneName, content::BuildDemoScene);
        eng.Run(60, kFrame);  // particles and the walker under way
    }
    ~DemoWorld() { Log::SetPrinting(true); }
    Scene& scene() { return *SceneManager::GetActiveScene(); }
};

// Collecting the demo scene's frame on the CPU: registry walk, culling, text, UI quads.
void BM_DemoBuildFrame(benchmark::State& state) {
    DemoWorld world;
    RenderFrame frame;
    for (auto _ : state) {
        Graphics::BuildFrame(world.scene(), kW, kH, frame);
        benchmark::DoNotOptimize(frame.ui.data());
    }
    state.counters["meshes"] = static_cast<double>(frame.meshes.size());
    state.counters["ui_quads"] = static_cast<double>(frame.ui.size());
}
BENCHMARK(BM_DemoBuildFrame)->Unit(benchmark::kMicrosecond);

// A whole frame: simulation step, collection, drawing, and waiting for the pixels.
void BM_DemoFrameSoftwareGL(benchmark::State& state) {
    std::string error;
    app::OffscreenGL* context = app::OffscreenGL::Shared(error);
    if (!context) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto device = GLRenderDevice::Create(error, kW, kH);
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        DemoWorld world;
        RenderFrame frame;
        for (auto _ : state) {
            world.eng.Frame(kFrame);
            Graphics::BuildFrame(world.scene(), kW, kH, frame);
            device->Draw(frame);
            glFinish();
        }
        state.counters["draw_calls"] = device->lastDrawCalls();
        state.SetLabel(device->description() + " via " + context->kind());
    }
    device.reset();
}
BENCHMARK(BM_DemoFrameSoftwareGL)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
