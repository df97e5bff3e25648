// The build list and scene changes.
#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// The count is static, so it outlives the scenes and adds up the awakenings across a reload.
struct Marker : Component {
    static inline int awakes = 0;
    void Awake() override { ++awakes; }
};

class SceneLoadTest : public EngineTest {
protected:
    void SetUp() override {
        // Reset before the load, since building the first scene already awakes one Marker. Each
        // test therefore starts with a count of 1.
        Marker::awakes = 0;
        // The position in this list is the build index: First is 0 and Second is 1.
        SceneManager::SetBuildList({
            {"First", [](Scene& s) { s.CreateObject("one")->AddComponent<Marker>(); }},
            {"Second", [](Scene& s) { s.CreateObject("two")->AddComponent<Marker>(); }},
        });
        // Takes effect at once, whereas LoadScene in the tests waits for the next frame.
        SceneManager::LoadNow(0);
    }
    // The build list belongs to SceneManager rather than to the fixture, so it is emptied for
    // whatever runs next.
    void TearDown() override { SceneManager::SetBuildList({}); }
};

TEST_F(SceneLoadTest, SynchronousLoadAppliesInTheNextFrame) {
    SceneManager::LoadScene("Second");
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "First");
    Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Second");
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
    EXPECT_NE(scene().Find("two"), nullptr);
    EXPECT_EQ(scene().Find("one"), nullptr);
}

TEST_F(SceneLoadTest, ReloadByBuildIndexBuildsAFreshScene) {
    // The new scene also has an object named "one", so only a Ref to the old one can tell a
    // rebuild from a scene left as it was.
    Ref<SceneObject> old = scene().Find("one");
    SceneManager::LoadScene(SceneManager::GetActiveScene()->buildIndex());
    Frames(1);
    EXPECT_FALSE(old);
    EXPECT_NE(scene().Find("one"), nullptr);
    // One awakening comes from SetUp and one from the reload.
    EXPECT_EQ(Marker::awakes, 2);
}

TEST_F(SceneLoadTest, AsyncProgressRunsFromZeroToOneOverFrames) {
    auto op = SceneManager::LoadSceneAsync("Second");
    ASSERT_TRUE(op);
    // The first sample is taken before any frame has run, so it has to be 0.
    std::vector<float> seen{op->progress()};
    while (!op->isDone()) {
        Frames(1);
        seen.push_back(op->progress());
        // Ends the test if the load never finishes, instead of looping forever.
        ASSERT_LT(seen.size(), 10u);
    }
    EXPECT_FLOAT_EQ(seen.front(), 0.0f);
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    EXPECT_GE(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Matches 0.9f exactly, so the progress must stop at that very value and not just pass near
    // it.
    EXPECT_NE(std::find(seen.begin(), seen.end(), 0.9f), seen.end());
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Second");
}

TEST_F(SceneLoadTest, AsyncLoadWaitsForActivationAtPointNine) {
    auto op = SceneManager::LoadSceneAsync(1);
    // With activation held back the load rests at 0.9 however many frames pass, and the old scene
    // stays active. Once it is allowed, one frame completes the change.
    op->allowSceneActivation = false;
    Frames(5);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "First");
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone());
}

TEST_F(SceneLoadTest, UnknownSceneIsLoggedAndNothingChanges) {
    // One declaration covers both failed requests below, each of which logs this line.
    testing_support::ExpectErrorLine("Scene 'Nowhere' couldn't be loaded because it has not been added to the build list.");
    SceneManager::LoadScene("Nowhere");
    // The caller gets a null operation for an unknown scene, so the result must be checked before
    // use.
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "First");
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 2);
}

// Loading a scene replaces its objects but leaves static data alone.
TEST_F(SceneLoadTest, ProcessWideStateSurvivesALoad) {
    static int survivor = 0;
    survivor = 42;
    SceneManager::LoadScene(1);
    Frames(1);
    EXPECT_EQ(survivor, 42);
}

}  // namespace
