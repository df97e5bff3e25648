// The game's own scenes registered, and the gameplay scene opened on a story level or free roam.
#pragma once

#include <optional>
#include <string>

#include "content/Content.h"
#include "engine/core/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIEventSystem.h"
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
    // The shown button `name` (below `under` when given, by path), or null.
    engine::Button* ShownButton(const std::string& name, engine::SceneObject* under = nullptr) {
        engine::SceneObject* o = nullptr;
        if (under) {
            if (engine::Transform* t = under->transform().Find(name)) o = &t->gameObject();
        } else {
            o = scene().Find(name);
        }
        return o && o->activeInHierarchy() ? o->GetComponent<engine::Button>() : nullptr;
    }
    // Clicks the button where it is drawn, as a person does; fails when it is hidden or covered.
    void ClickOn(const std::string& name, engine::SceneObject* under = nullptr) {
        SCOPED_TRACE("click " + name);
        engine::Button* b = ShownButton(name, under);
        ASSERT_NE(b, nullptr) << name << " is not shown";
        std::optional<engine::Vec2> at = engine::UIEventSystem::ScreenCenter(*b);
        ASSERT_TRUE(at) << name << " has no area on screen";
        ASSERT_EQ(engine::UIEventSystem::ButtonAt(scene(), *at), b) << name << " is covered or not interactable";
        input().Click(*at);
        Frames(2);
    }
    game::Tov_GameController& Controller() {
        engine::SceneObject* holder = scene().FindWithTag("GameController");
        EXPECT_NE(holder, nullptr);
        return *engine::Ref<game::Tov_GameController>(holder ? holder->GetComponent<game::Tov_GameController>()
                                                             : nullptr);
    }
};

}  // namespace content_test
