/*
 * Keeps the build list, the active scene and the waiting loads in one process-wide state.
 * LoadScene and LoadSceneAsync only check the index and record a request, so a running scene can
 * ask for its own replacement. ApplyPending later picks the request up, a synchronous one first,
 * and both LoadNow forms end in Activate, which swaps the scenes.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
struct SceneState {
    std::vector<SceneDefinition> buildList;
    std::unique_ptr<Scene> active;
    int requested = -1;  // synchronous load waiting for the next frame
    std::shared_ptr<AsyncOperation> async;
    int asyncFrames = 0;
    uint64_t loads = 0;
};
SceneState& State() {
    static SceneState s;
    return s;
}

// Also rejects the -1 that BuildIndexOf returns for an unknown name, so the overloads taking a
// name need no test of their own.
bool CheckIndex(int index, const std::string& what) {
    if (index >= 0 && index < static_cast<int>(State().buildList.size())) return true;
    Log::Error("Scene '" + what + "' couldn't be loaded because it has not been added to the build list.");
    return false;
}

Scene& Activate(std::unique_ptr<Scene> next, const std::function<void(Scene&)>& build) {
    SceneState& s = State();
    // The old scene ends before the new one is built, so singletons set in Awake point at the new one.
    s.active.reset();
    s.active = std::move(next);
    Scene::SetActive(s.active.get());
    {
        // SetActive comes first so that code run by the build already finds the new scene through
        // Scene::Active(). Closing this block runs the waiting Awake and OnEnable calls, before
        // the load is counted.
        Scene::BuildScope scope(*s.active);
        if (build) build(*s.active);
    }
    ++s.loads;
    return *s.active;
}
}  // namespace

void SceneManager::SetBuildList(std::vector<SceneDefinition> scenes) { State().buildList = std::move(scenes); }
const std::vector<SceneDefinition>& SceneManager::BuildList() { return State().buildList; }
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(State().buildList.size()); }

int SceneManager::BuildIndexOf(std::string_view name) {
    const auto& list = State().buildList;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return static_cast<int>(i);
    return -1;
}

void SceneManager::LoadScene(std::string_view name) {
    int index = BuildIndexOf(name);
    if (CheckIndex(index, std::string(name))) LoadScene(index);
}

void SceneManager::LoadScene(int buildIndex) {
    if (!CheckIndex(buildIndex, std::to_string(buildIndex))) return;
    State().requested = buildIndex;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    int index = BuildIndexOf(name);
    if (!CheckIndex(index, std::string(name))) return nullptr;
    return LoadSceneAsync(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (!CheckIndex(buildIndex, std::to_string(buildIndex))) return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    op->buildIndex_ = buildIndex;
    State().async = op;
    State().asyncFrames = 0;
    return op;
}

Scene* SceneManager::GetActiveScene() { return State().active.get(); }
uint64_t SceneManager::LoadCount() { return State().loads; }

void SceneManager::ApplyPending() {
    SceneState& s = State();
    if (s.requested >= 0) {
        int index = s.requested;
        // Cleared before loading, so a LoadScene made from the new scene's Awake survives until
        // the next call.
        s.requested = -1;
        LoadNow(index);
        return;
    }
    if (!s.async) return;
    auto op = s.async;
    if (s.asyncFrames < kAsyncLoadFrames) {
        ++s.asyncFrames;
        // With two loading frames the first call reports 0.45 and the second 0.9; the third may
        // activate the scene.
        op->progress_ = 0.9f * static_cast<float>(s.asyncFrames) / kAsyncLoadFrames;
        return;
    }
    if (!op->allowSceneActivation) return;
    // The slot is emptied first for the same reason; `op` keeps the operation alive for the writes
    // below.
    s.async.reset();
    LoadNow(op->buildIndex_);
    op->progress_ = 1.0f;
    op->done_ = true;
}

Scene& SceneManager::LoadNow(int buildIndex) {
    const SceneDefinition& def = State().buildList.at(static_cast<size_t>(buildIndex));
    return Activate(std::make_unique<Scene>(def.name, buildIndex), def.build);
}

Scene& SceneManager::LoadNow(const std::string& name, const std::function<void(Scene&)>& build) {
    return Activate(std::make_unique<Scene>(name, BuildIndexOf(name)), build);
}

void SceneManager::UnloadAll() {
    SceneState& s = State();
    // Waiting loads are dropped too, or the next ApplyPending would bring a scene back.
    s.requested = -1;
    s.async.reset();
    s.active.reset();
    Scene::SetActive(nullptr);
}

}  // namespace engine
