#include "content/Content.h"

#include "engine/scene/SceneManager.h"

namespace content {

void RegisterScenes() {
    // The game's scenes join the build list as they are built.
    engine::SceneManager::SetBuildList({});
}

}  // namespace content
