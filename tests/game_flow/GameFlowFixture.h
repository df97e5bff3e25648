// Shared set-up for the game-flow tests: a fresh engine plus a fresh play state and progress
// record, as a new process would have.
#pragma once

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/scene/SceneManager.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Settings.h"
#include "game_flow/GameManager.h"
#include "game_flow/SaveData.h"
#include "game_flow/StoredSettings.h"
#include "game_flow/Tov_SaveLoad.h"
#include "tests/support/EngineFixture.h"

namespace testing_support {

class GameFlowTest : public EngineTest {
protected:
    GameFlowTest() { NewProcess(); }
    ~GameFlowTest() override { NewProcess(); }

    // Forgets what a process keeps between scenes (the play state and the live record).
    static void NewProcess() {
        game::GameManager::Instance() = game::GameManager();
        game::SaveData::Instance.reset();
    }

    std::string SavePath() const { return engine::Paths::Join(dataDir(), "SavedGame.json"); }
    std::string ReadSave() const {
        std::ifstream f(SavePath(), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    void WriteSave(const std::string& text) const {
        std::ofstream f(SavePath(), std::ios::binary | std::ios::trunc);
        f << text;
    }
    // The file's digest matches its values, as LoadProgress checks it.
    bool SaveVerifies() const {
        game::SaveData read;
        if (!read.ReadFrom(ReadSave()) || !read.hashOfSaveData) return false;
        game::SaveData bare(read.Level, read.Coins, read.players);
        return *read.hashOfSaveData == game::Tov_SaveLoad::HashGenerator(bare.ToText());
    }
    void SetMode(game::GameModes mode) { game::StoredSettings::SetMode(mode); }
    // The game's five scenes by name, so loads by name or index resolve; all are empty but the
    // gameplay scene, which `gamePlay` builds when given.
    static void SceneNames(std::function<void(engine::Scene&)> gamePlay = nullptr) {
        engine::SceneManager::SetBuildList({{"SplashScreen", nullptr},
                                            {"MainMenu", nullptr},
                                            {"LevelSelection", nullptr},
                                            {"PlayerSelection", nullptr},
                                            {"GamePlay", std::move(gamePlay)}});
    }
};

}  // namespace testing_support
