// Test fixture: a fresh engine with null services, a fixed seed, a captured log and private
// data and config folders.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneManager.h"

namespace testing_support {

// A temporary folder removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    // Builds an unlisted scene with `build` and makes it active.
    engine::Scene& MakeScene(const std::function<void(engine::Scene&)>& build = nullptr,
                             const std::string& name = "Test");
    engine::Scene& scene() { return *engine::SceneManager::GetActiveScene(); }
    // Runs `n` frames of `dt` real seconds.
    void Frames(int n, float dt = 1.0f / 60.0f) { engine_->Run(n, dt); }
    // Runs frames until `seconds` of real time have passed.
    void RunFor(float seconds, float dt = 1.0f / 60.0f);

    engine::ScriptedInput& input() { return input_; }
    // The null audio device installed for the test: what played.
    engine::NullAudioDevice& audio() { return *audio_; }

    const std::string& dataDir() const { return data_.path(); }
    const std::string& configDir() const { return config_.path(); }
    // The cache folder (baked navigation meshes), private to the test.
    const std::string& cacheDir() const { return cache_.path(); }

    TempDir data_;
    TempDir config_;
    TempDir cache_;
    engine::LogCapture log_;
    engine::ScriptedInput input_;
    engine::NullAudioDevice* audio_ = nullptr;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testing_support
