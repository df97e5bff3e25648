// Cost of drawing the demo scene at 1280 x 720 through OpenGL: Mesa's software renderer
// (llvmpipe) on machines without a GPU. Reported, no target.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "app/OffscreenGL.h"
#include "content/DemoScene.h"
#include "engine/core/Log.h"
#include "engine/render/GLRenderDevice.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UIPass.h"

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;

struct DemoWorld {
    Engine eng;
    DemoWorld() {
        Log::SetPrinting(false);
        Screen::SetSize(kW, kH);
        SceneManager::LoadNow(content::kDemoSceneName, content::BuildDemoScene);
        eng.Run(60, 1.0f / 60.0f);  // particles and the walker under way
    }
    ~DemoWorld() { Log::SetPrinting(true); }
    Scene& scene() { return *SceneManager::GetActiveScene(); }
};

// Collecting the frame on the CPU: scene walk, text layout, UI quads.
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
            world.eng.Frame(1.0f / 60.0f);
            Graphics::BuildFrame(world.scene(), kW, kH, frame);
            device->Draw(frame);
            glFinish();
        }
        state.SetLabel(device->description() + " via " + context->kind());
    }
    device.reset();
}
BENCHMARK(BM_DemoFrameSoftwareGL)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
