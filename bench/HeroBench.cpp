// Cost of the hero on foot per frame: one physics step with the hero's motor step, its animator
// and root motion, while it sprints round in a circle on the street of its block.
#include <benchmark/benchmark.h>

#include <string>

#include "content/HeroCityBlock.h"
#include "content/HeroRobot.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;  // one physics step per frame

// Args: heroes on the street (each with its own motor, animator and contacts), and the half
// side of the street in metres (the gameplay scene's street spans the whole city).
void BM_HeroOnFootFrame(benchmark::State& state) {
    Log::SetPrinting(false);  // the missing camera is warned once per hero
    {
        Engine eng;
        ScriptedInput input;
        Input::Reset();
        Input::SetSource(&input);
        Input::Install(eng);
        const int heroes = static_cast<int>(state.range(0));
        const float street = static_cast<float>(state.range(1));
        SceneManager::LoadNow("HeroBench", [heroes, street](Scene& s) {
            content::BuildHeroCityBlock(s, {}, street);
            for (int i = 0; i < heroes; ++i)
                content::BuildHeroRobot(s, {-20.0f + 5.0f * static_cast<float>(i % 8), 0.0f, -30.0f - 5.0f * (i / 8)}, 0.0f);
        });
        input.SetAxis("Joystick Move Y", 1.0f);
        input.SetAxis("Joystick Move X", 0.15f);
        input.Hold("Sprint");
        eng.Run(50, kStep);  // standing and up to speed
        for (auto _ : state) eng.Frame(kStep);
        state.SetItemsProcessed(state.iterations() * heroes);
        state.counters["steps_per_frame"] = eng.fixedStepsLastFrame();
        Input::SetSource(nullptr);
        Input::Reset();
    }
    Log::SetPrinting(true);
}
BENCHMARK(BM_HeroOnFootFrame)
    ->Args({1, 30})
    ->Args({8, 30})
    ->Args({1, 300})
    ->ArgNames({"heroes", "street"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
