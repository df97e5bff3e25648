// The build list of scenes and scene changes: synchronous, asynchronous and reload.
//
// A load requested during a frame is applied at the start of the next frame: the old scene ends
// (OnDisable, OnDestroy), the new one is built, then Awake and OnEnable run for its objects.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Scene.h"

namespace engine {

struct SceneDefinition {
    std::string name;
    std::function<void(Scene&)> build;
};

// Progress of an asynchronous load: runs from 0 to 0.9 while loading, 1 once the scene is active.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // While false the load stops at 0.9 and the new scene waits.
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    float progress_ = 0.0f;
    bool done_ = false;
    int buildIndex_ = -1;
};

class SceneManager {
public:
    static void SetBuildList(std::vector<SceneDefinition> scenes);
    static const std::vector<SceneDefinition>& BuildList();
    static int sceneCountInBuildSettings();
    // -1 when no scene of the build list has that name.
    static int BuildIndexOf(std::string_view name);

    static void LoadScene(std::string_view name);
    static void LoadScene(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static Scene* GetActiveScene();
    // Number of scene activations so far (tests and the report use it).
    static uint64_t LoadCount();

    // --- Engine side ---
    // Applies a requested load; called at the start of each frame.
    static void ApplyPending();
    // Builds a scene at once, replacing the active one (start-up and tests).
    static Scene& LoadNow(int buildIndex);
    // Builds an unlisted scene with `build` at once (tests).
    static Scene& LoadNow(const std::string& name, const std::function<void(Scene&)>& build);
    static void UnloadAll();
    // Number of frames an asynchronous load spends below 0.9.
    static constexpr int kAsyncLoadFrames = 2;
};

}  // namespace engine
