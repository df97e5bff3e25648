#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"

namespace engine {

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    Scene::Guard(this, "onClick", [&] { onClick.Invoke(); });
    return true;
}

}  // namespace engine
