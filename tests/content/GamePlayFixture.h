// The game's own scenes registered, and the gameplay scene opened on a story level or free roam.
#pragma once

#include "content/Content.h"
#include "engine/core/Object.h"
#include "engine/scene/SceneManager.h"
#include "game_flow/Scenes.h"
#include "game_flow/Tov_GameController.h"
#include "tests/game_flow/GameFlowFixture.h"

namespace content_test {

class GamePlayTest : public testing_support::GameFlowTest {
protected:
    void SetUp() override { content::RegisterScenes(); }
    void TearDown() override { engine::SceneManager::SetBuildList({}); }

    // The gameplay scene for `level` in `mode`, after its first `frames` frames.
    void Start(int level, game::GameModes mode = game::GameModes::Story, int frames = 1) {
        SetMode(mode);
        game::GameManager::Instance().CurrentLevel = level;
        engine::SceneManager::LoadNow(static_cast<int>(game::Scenes::GamePlay));
        Frames(frames);
    }
    game::Tov_GameController& Controller() {
        engine::SceneObject* holder = scene().FindWithTag("GameController");
        EXPECT_NE(holder, nullptr);
        return *engine::Ref<game::Tov_GameController>(holder ? holder->GetComponent<game::Tov_GameController>()
                                                             : nullptr);
    }
};

}  // namespace content_test
