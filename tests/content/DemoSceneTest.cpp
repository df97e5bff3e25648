// The demo scene's button, clicked where a person would click it, plays its sound.
#include <gtest/gtest.h>

#include "content/DemoScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIEventSystem.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class DemoSceneTest : public EngineTest {};

TEST_F(DemoSceneTest, ClickingTheBuyButtonPlaysTheClickAndCounts) {
    MakeScene(content::BuildDemoScene, content::kDemoSceneName);
    Frames(10);
    Button* buy = scene().Find("Buy Button")->GetComponent<Button>();
    std::optional<Vec2> at = UIEventSystem::ScreenCenter(*buy);
    ASSERT_TRUE(at);
    // Each click is followed by a frame of its own, so the scene meets two separate clicks and
    // both the sound and the counter can be checked at 2.
    input().Click(*at);
    Frames(1);
    input().Click(*at);
    Frames(1);
    EXPECT_EQ(audio().CountPlayed("Click"), 2);
    EXPECT_EQ(scene().Find("Counter")->GetComponent<Text>()->text, "Clicks: <color=#ffd23f>2</color>");
    input().Click({5, 5});  // the sky: nothing
    Frames(1);
    // The count has to stay at 2: a click beside the button makes no sound, so the earlier ones
    // counted because of where they landed.
    EXPECT_EQ(audio().CountPlayed("Click"), 2);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

}  // namespace
