/*
 * Builds and tears down the surroundings each engine test runs in. The constructor points the
 * global folders at private temporary ones before reloading the settings, so these come from
 * there, and installs audio before creating the engine. The destructor drops the engine first,
 * while its input and audio are still in place, then detaches the globals from the fixture's
 * members before those are destroyed.
 */
#include "tests/support/EngineFixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Settings.h"

namespace testing_support {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "gearshift-test-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so the string must be writable.
    char* made = ::mkdtemp(tmpl.data());
    path_ = made ? made : tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, ec);
}

EngineTest::EngineTest() {
    engine::Paths::SetDataFolder(data_.path());
    engine::Paths::SetConfigFolder(config_.path());
    engine::Paths::SetCacheFolder(cache_.path());
    engine::Settings::Reload();
    engine::Random::Seed(1);
    auto device = std::make_unique<engine::NullAudioDevice>();
    audio_ = device.get();
    engine::AudioDevice::SetCurrent(std::move(device));
    engine::Time::SetTimeScale(1.0f);
    engine_ = std::make_unique<engine::Engine>();
    engine::Input::Reset();
    engine::Input::SetSource(&input_);
    engine::Input::Install(*engine_);
}

EngineTest::~EngineTest() {
    engine_.reset();
    engine::Input::SetSource(nullptr);
    engine::Input::Reset();
    engine::AudioDevice::SetCurrent(nullptr);
    engine::Settings::Reload();
    engine::Paths::SetDataFolder("");
    engine::Paths::SetConfigFolder("");
    engine::Paths::SetCacheFolder("");
}

engine::Scene& EngineTest::MakeScene(const std::function<void(engine::Scene&)>& build, const std::string& name) {
    return engine::SceneManager::LoadNow(name, build);
}

void EngineTest::RunFor(float seconds, float dt) {
    // Rounded, not truncated: 1.9 / 0.05 may fall just under 38 and would lose a frame.
    int n = static_cast<int>(std::lround(seconds / dt));
    Frames(n, dt);
}

}  // namespace testing_support
